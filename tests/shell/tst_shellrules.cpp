// The plain rules behind the home screen, its information page and the
// settings page.

#include "LocaleText.h"
#include "app/GlucoseTargets.h"
#include "app/LocaleNumbers.h"
#include "shell/HomeSummary.h"
#include "shell/InfoPageRules.h"
#include "shell/SettingRules.h"
#include "shell/VersionCheck.h"

#include <QJsonDocument>
#include <QtTest>
#include <cmath>

// Checks the plain functions behind the home, information and settings pages by comparing their
// results with fixed tables, without a window or a server. Qt Test runs each slot by name and,
// where a slot has a partner ending in _data, once for every row that partner adds. The row's
// columns reach the test through QFETCH, so names and types must agree in both halves. The tests
// share no members, so one can be run without the others. The last one works through a whole range
// of figures in a loop and reports all that drifted together.
class tst_ShellRules : public QObject {
    Q_OBJECT

private slots:
    // A version becomes major * 10000 + minor * 100 + patch, so 1.0.3 gives 10003. Text with fewer
    // than three parts gives 0, which ranks below the running version.
    void integerVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("own version") << "1.0.3" << 10003;
        QTest::newRow("next patch") << "1.0.4" << 10004;
        QTest::newRow("two parts") << "1.1" << 0;
        QTest::newRow("word") << "unknown" << 0;
        QTest::newRow("empty") << "" << 0;
        // Only the last part is spoilt: 4-beta is not a number and counts as 0, which leaves 1 *
        // 10000 + 0 * 100 + 0. A beta therefore ranks below 1.0.3.
        QTest::newRow("beta suffix") << "1.0.4-beta" << 10000;
        // What follows the third part has no effect: 2 * 10000 + 3 * 100 + 4 = 20304, and the 5 is
        // dropped.
        QTest::newRow("four parts") << "2.3.4.5" << 20304;
        // Minor and patch have room for two digits each. A patch of 100 spills into the minor
        // place, so 1.0.100 and 1.1.0 both give 10100 and cannot be told apart by number.
        QTest::newRow("carry") << "1.0.100" << 10100;
        QTest::newRow("carry equal") << "1.1.0" << 10100;
    }
    void integerVersion()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(VersionCheck::integerVersion(text), number);
    }

    // The rows are written for a running version of 1.0.3. When applicationVersion() moves on, the
    // rows around it have to move too.
    void newerRelease_data()
    {
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("newer");
        QTest::newRow("same") << "1.0.3" << false;
        QTest::newRow("newer") << "1.0.4" << true;
        QTest::newRow("older") << "1.0.2" << false;
        // A reader would take 1.1 as newer, but it lacks a third part and counts as 0, which is
        // not above 10003.
        QTest::newRow("two parts") << "1.1" << false;
        QTest::newRow("word") << "unknown" << false;
        QTest::newRow("major") << "2.0.0" << true;
    }
    void newerRelease()
    {
        QFETCH(QString, latest);
        QFETCH(bool, newer);
        // The running version goes first and the offered one second; swapped, the older row would
        // come out as newer.
        QCOMPARE(VersionCheck::isNewerRelease(VersionCheck::applicationVersion(), latest), newer);
    }

    // The reader gives two results: present says whether the reply carried a value at all, text
    // what could be read from it. A reply that is broken, or lacks the entry, gives present =
    // false.
    void serverValue_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");
        QTest::newRow("version") << QByteArray(R"({"value":"1.0.4"})") << true << "1.0.4";
        // The length must be given, because a QByteArray built from a plain literal stops at the
        // first zero byte. The object takes 17 bytes, the zero byte 1 and the word garbage 7,
        // which makes 25.
        QTest::newRow("zero byte ends the body") << QByteArray("{\"value\":\"1.0.4\"}\0garbage", 25) << true << "1.0.4";
        QTest::newRow("not json") << QByteArray("<html>busy</html>") << false << "";
        QTest::newRow("no value") << QByteArray(R"({"other":"x"})") << false << "";
        // A JSON null counts as no value, unlike the number in the next row, which is present but
        // yields no text because it is not a string.
        QTest::newRow("null value") << QByteArray(R"({"value":null})") << false << "";
        QTest::newRow("number value") << QByteArray(R"({"value":5})") << true << "";
        // The reply must be an object at its top level; a bare array is refused even though it
        // holds a good version.
        QTest::newRow("array") << QByteArray(R"(["1.0.4"])") << false << "";
        QTest::newRow("korean text") << QByteArray(R"({"value":"안녕"})") << true << QString::fromUtf8("안녕");
    }
    void serverValue()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, present);
        QFETCH(QString, text);
        const VersionCheck::ServerValue value = VersionCheck::readServerValue(body);
        QCOMPARE(value.present, present);
        QCOMPARE(value.text, text);
    }

    // The host comes from a setting, so these rows fix what may be placed in the address: spaces
    // around it are cut off, and a host that carries more than a host name gives no URL.
    void queryUrl_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("url");
        QTest::newRow("latest") << "versions.example.org" << 10216 << "latest_version"
                                << "http://versions.example.org:10216/pc_v2_kanoro/read/?key=latest_version";
        QTest::newRow("download") << "127.0.0.1" << 10216 << "dn_url_win"
                                  << "http://127.0.0.1:10216/pc_v2_kanoro/read/?key=dn_url_win";
        // The spaces around localhost are gone from the expected URL, and the key goes into the
        // query with its underscores and points unchanged.
        QTest::newRow("page") << " localhost " << 10215 << "ko_KR_info_1.0.3"
                              << "http://localhost:10215/pc_v2_kanoro/read/?key=ko_KR_info_1.0.3";
        QTest::newRow("no host") << "" << 10216 << "latest_version"
                                 << "";
        QTest::newRow("blank host") << "   " << 10216 << "latest_version"
                                    << "";
        // The slash and question mark would move the fixed path and key into another part of the
        // address, so the host is refused instead of being cut at the slash.
        QTest::newRow("host with path") << "evil.org/x?y" << 10216 << "latest_version"
                                        << "";
        // Everything before the @ would be read as a user name, and the request would go to the
        // host behind it.
        QTest::newRow("host with user") << "a@evil.org" << 10216 << "latest_version"
                                        << "";
    }
    void queryUrl()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, key);
        QFETCH(QString, url);
        const QUrl built = VersionCheck::queryUrl(host, port, key);
        // An invalid URL is turned into a null string, so refused hosts and built addresses can
        // share one column.
        QCOMPARE(built.isValid() ? built.toString() : QString(), url);
    }

    // Korean has its own page and key prefix; the other codes tried here share the English ones.
    // File name and prefix must pick the same language, or the server would be asked about a
    // different page than the one shown locally.
    void infoNames_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("Korean") << "ko_KR"
                                << "info_ko_KR.html"
                                << "ko_KR_info_";
        QTest::newRow("English") << "en_US"
                                 << "info_en_US.html"
                                 << "en_US_info_";
        QTest::newRow("Chinese") << "zh_CN"
                                 << "info_en_US.html"
                                 << "en_US_info_";
        // The code is compared with its case, so ko_kr falls through to English.
        QTest::newRow("lower case korean is not Korean") << "ko_kr"
                                                         << "info_en_US.html"
                                                         << "en_US_info_";
    }
    void infoNames()
    {
        QFETCH(QString, language);
        QFETCH(QString, file);
        QFETCH(QString, prefix);
        QCOMPARE(InfoPageRules::infoFileName(language), file);
        QCOMPARE(InfoPageRules::infoKeyPrefix(language), prefix);
    }

    // Only the file name behind the last slash is compared with the local page's name; host and
    // folders do not count. An equal name means that the local page can stay.
    void serverPageDiffers_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("differs");
        QTest::newRow("same file") << "http://h/pages/info_en_US.html" << false;
        QTest::newRow("other file") << "http://h/pages/info_en_US_2.html" << true;
        // Nothing follows the last slash, so the file name is empty and differs from the local
        // one.
        QTest::newRow("final slash") << "http://h/pages/" << true;
        QTest::newRow("case counts") << "http://h/INFO_EN_US.html" << true;
        QTest::newRow("bare name") << "info_en_US.html" << false;
    }
    void serverPageDiffers()
    {
        QFETCH(QString, address);
        QFETCH(bool, differs);
        QCOMPARE(InfoPageRules::differsFromLocal(address, "info_en_US.html"), differs);
    }

    // Download and allowed are two separate answers. A link can look like a download and still be
    // refused, as the local exe and the smb share show, so a caller has to ask both questions.
    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("page") << "https://example.org/care.html" << false << true;
        QTest::newRow("installer") << "http://example.org/Kanoro_Setup.EXE" << true << true;
        // The ending is looked for in the whole address, not just at the end of its path. That is
        // why a zip in the query counts, and in the next row even .cab within a host name.
        QTest::newRow("zip in query") << "http://example.org/get?f=a.zip" << true << true;
        QTest::newRow("cab in host") << "http://x.cab.example.org/" << true << true;
        QTest::newRow("pkg") << "https://example.org/k.pkg" << true << true;
        QTest::newRow("local page") << QUrl::fromLocalFile("/opt/kanoro/info_en_US.html").toString() << false << true;
        // The anchor is left out when the address is compared with the local pages, so jumps
        // within a page keep working.
        QTest::newRow("local page anchor")
            << QUrl::fromLocalFile("/opt/kanoro/info_en_US.html").toString() + "#top" << false << true;
        QTest::newRow("other local file") << "file:///etc/passwd" << false << false;
        // Being a download does not help here: a file address is allowed only if it is one of the
        // listed pages.
        QTest::newRow("local exe") << "file:///tmp/run.exe" << true << false;
        QTest::newRow("mail") << "mailto:vet@example.org" << false << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false << false;
        QTest::newRow("ftp") << "ftp://example.org/a" << false << false;
        QTest::newRow("smb") << "smb://server/share/a.exe" << true << false;
        QTest::newRow("http without host") << "http:///a" << false << false;
    }
    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, download);
        QFETCH(bool, allowed);
        const QUrl url(link, QUrl::TolerantMode);
        QCOMPARE(InfoPageRules::isDownloadLink(url), download);
        // These are the local pages a file address may name; the local rows above must use the
        // same folder to match.
        const QStringList pages { "/opt/kanoro/info_en_US.html", "/opt/kanoro/info_ko_KR.html" };
        QCOMPARE(InfoPageRules::isAllowedAddress(url, pages), allowed);
    }

    // Each row follows one agent reply through reading, rounding for display and the choice of the
    // circle picture. The average column keeps the text as sent, the shown column holds the
    // rounded form.
    void summaryReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("frame");
        // This is a member without the braces of the outer object, so each row that uses it has to
        // add the closing brace itself. All its numbers are strings, as in the other replies.
        const QByteArray health = R"("health":{"begin_propose":"80","end_propose":"200","hypoglycemia":"70",)"
                                  R"("hyperglycemia":"240"})";
        // 123.6 is rounded to 124 for display. The targets 80 to 200 have thirds ending at 120 and
        // 160, so the average lies in the second third, frame 5.
        QTest::newRow("mg/dL") << QByteArray(R"({"return":{"code":""},"summary":{"avg":"123.6","count":"5",)"
                                             R"("glucose_unit":"mg/dL"},)"
            + health + "}") << "123.6"
                               << "5"
                               << "124"
                               << "frame5";
        // One decimal is shown, so 6.84 becomes 6.8. A third of 4.4 to 11.1 is about 2.23, which
        // puts the first step at about 6.63; 6.84 lies above it and gives frame 5.
        QTest::newRow("mmol/L") << QByteArray(R"({"return":{"code":""},"summary":{"avg":"6.84","count":"2",)"
                                              R"("glucose_unit":"mmol/L"},"health":{"begin_propose":"4.4",)"
                                              R"("end_propose":"11.1","hypoglycemia":"3.9","hyperglycemia":"13.3"}})")
                                << "6.84"
                                << "2"
                                << "6.8"
                                << "frame5";
        // 71 mg/dL shows as "3.9" like the low limit of 70 mg/dL: mg/dL decides.
        QTest::newRow("mmol/L with mg/dL values")
            << QByteArray(R"({"return":{"code":""},"summary":{"avg":"3.9","avg_mgdl":"71","count":"1",)"
                          R"("glucose_unit":"mmol/L"},"health":{"begin_propose":"4.4","end_propose":"11.1",)"
                          R"("hypoglycemia":"3.9","hyperglycemia":"13.3","begin_propose_mgdl":"80",)"
                          R"("end_propose_mgdl":"200","hypoglycemia_mgdl":"70","hyperglycemia_mgdl":"240"}})")
            << "3.9"
            << "1"
            << "3.9"
            << "frame2";
        // The summary is complete, yet the error code wins and none of its figures may appear.
        QTest::newRow("error code") << QByteArray(R"({"return":{"code":"E01"},"summary":{"avg":"123",)"
                                                  R"("count":"5","glucose_unit":"mg/dL"}})")
                                    << "---"
                                    << "---"
                                    << "---"
                                    << "circle";
        QTest::newRow("no summary") << QByteArray(R"({"return":{"code":""},)" + health + "}") << "---"
                                    << "---"
                                    << "---"
                                    << "circle";
        // The count is kept as 0 while the average stays at the dashes. The dashes are not a
        // number, so the plain circle is chosen although the limits are there.
        QTest::newRow("agent says no data") << QByteArray(R"({"return":{"code":""},"summary":{"avg":"---",)"
                                                          R"("count":"0","glucose_unit":"mg/dL"},)"
            + health + "}") << "---"
                                            << "0"
                                            << "---"
                                            << "circle";
        // Without a unit the average is shown as a whole number, as for mg/dL, so 7.26 becomes 7.
        // No limits came either, and the result is the topmost frame.
        QTest::newRow("missing unit") << QByteArray(R"({"return":{"code":""},"summary":{"avg":"7.26",)"
                                                    R"("count":"1"}})")
                                      << "7.26"
                                      << "1"
                                      << "7"
                                      << "frame9";
    }
    void summaryReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, average);
        QFETCH(QString, count);
        QFETCH(QString, shown);
        QFETCH(QString, frame);
        // The object needs a name of its own because readReply takes its address, with a null
        // pointer standing for no reply.
        const QJsonObject object = QJsonDocument::fromJson(reply).object();
        const HomeSummary::PetSummary summary = HomeSummary::readReply(&object);
        QCOMPARE(summary.average, average);
        QCOMPARE(summary.count, count);
        QCOMPARE(HomeSummary::averageText(summary.average, summary.unit), shown);
        // The .png ending matters: circle alone would also be found in circleMotion_frame5.png,
        // and the no-data rows would pass with a wrong picture.
        QVERIFY2(HomeSummary::summaryStyleSheet(summary).contains(frame + ".png"),
            qPrintable(HomeSummary::summaryStyleSheet(summary)));
    }

    // A null pointer must give the same dashes and plain circle as a reply without data, so the
    // caller needs no branch of its own.
    void nullReplyIsNoData()
    {
        const HomeSummary::PetSummary summary = HomeSummary::readReply(nullptr);
        QCOMPARE(summary.average, QString("---"));
        QCOMPARE(summary.count, QString("---"));
        QCOMPARE(HomeSummary::summaryStyleSheet(summary), QString("border-image: url(:/images/home/circle.png);"));
    }

    // The nine frames split the scale at low, begin, end and high, with halves between low and
    // begin and between end and high, and thirds between begin and end. A value on a border
    // belongs to the band below it.
    void circleFrame_data()
    {
        QTest::addColumn<double>("average");
        QTest::addColumn<double>("begin");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<int>("frame");
        // Usual order: 70 < 80 < 200 < 240; bands 70|75|80|120|160|200|220|240.
        QTest::newRow("below low") << 50.0 << 80.0 << 200.0 << 70.0 << 240.0 << 1;
        QTest::newRow("at low") << 70.0 << 80.0 << 200.0 << 70.0 << 240.0 << 1;
        // Halfway between 70 and 80 is 75, and the border itself still belongs to the lower half;
        // 76 in the next row is in the upper one.
        QTest::newRow("lower half") << 75.0 << 80.0 << 200.0 << 70.0 << 240.0 << 2;
        QTest::newRow("upper half") << 76.0 << 80.0 << 200.0 << 70.0 << 240.0 << 3;
        QTest::newRow("at begin") << 80.0 << 80.0 << 200.0 << 70.0 << 240.0 << 3;
        // The target range is 120 wide, so its thirds end at 80 + 40 = 120 and 80 + 80 = 160.
        QTest::newRow("first third") << 120.0 << 80.0 << 200.0 << 70.0 << 240.0 << 4;
        QTest::newRow("second third") << 121.0 << 80.0 << 200.0 << 70.0 << 240.0 << 5;
        QTest::newRow("last third") << 161.0 << 80.0 << 200.0 << 70.0 << 240.0 << 6;
        QTest::newRow("at end") << 200.0 << 80.0 << 200.0 << 70.0 << 240.0 << 6;
        QTest::newRow("above end") << 220.0 << 80.0 << 200.0 << 70.0 << 240.0 << 7;
        QTest::newRow("near high") << 221.0 << 80.0 << 200.0 << 70.0 << 240.0 << 8;
        QTest::newRow("at high") << 240.0 << 80.0 << 200.0 << 70.0 << 240.0 << 8;
        QTest::newRow("above high") << 240.1 << 80.0 << 200.0 << 70.0 << 240.0 << 9;
        // With low above begin the bands overlap. 70.5 is above low and above begin, and the first
        // third ends at 60 + 140 / 3, about 106.7, which gives frame 4.
        QTest::newRow("begin below low") << 70.5 << 60.0 << 200.0 << 70.0 << 240.0 << 4;
        // With all limits at 0, an average of 0 is at the low limit and takes the first band.
        QTest::newRow("no limits") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 1;
        // The rule does not depend on the unit: the first third ends at 4.4 + 6.7 / 3, about 6.63,
        // and 6.5 is still below it.
        QTest::newRow("mmol targets") << 6.5 << 4.4 << 11.1 << 3.9 << 13.3 << 4;
    }
    void circleFrame()
    {
        QFETCH(double, average);
        QFETCH(double, begin);
        QFETCH(double, end);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(int, frame);
        QCOMPARE(HomeSummary::circleFrameStyleSheet(average, begin, end, low, high),
            QString("border-image: url(:/images/home/circleMotion_frame%1.png);").arg(frame));
    }

    // Comparisons with NaN are false, so it fits no band and needs an answer of its own, the plain
    // circle.
    void circleFrameNotANumber()
    {
        QCOMPARE(HomeSummary::circleFrameStyleSheet(std::nan(""), 80, 200, 70, 240),
            QString("border-image: url(:/images/home/circle.png);"));
    }

    // Stored settings can hold an index or a format text, so both directions are checked, along
    // with input that has no good match.
    void formats()
    {
        QCOMPARE(SettingRules::dateFormatForIndex(2), QString("MMM/dd/yyyy"));
        QCOMPARE(SettingRules::dateFormatForIndex(6), QString("yyyy/MM/dd"));
        // An index below the list gives the same format as index 6 instead of reading outside the
        // list.
        QCOMPARE(SettingRules::dateFormatForIndex(-1), QString("yyyy/MM/dd"));
        QCOMPARE(SettingRules::indexOfDateFormat("dd-MMM-yyyy"), 4);
        QCOMPARE(SettingRules::indexOfDateFormat("yy.MM.dd"), 0);
        QCOMPARE(SettingRules::timeFormatForIndex(4), QString("h:mm ap"));
        QCOMPARE(SettingRules::timeFormatForIndex(5), QString("h:mm AP"));
        QCOMPARE(SettingRules::indexOfTimeFormat("AP h:mm"), 1);
        QCOMPARE(SettingRules::indexOfTimeFormat("HH:mm:ss"), 2);
        QCOMPARE(SettingRules::timeFormatsFor("en_US").size(), 5);
        QCOMPARE(SettingRules::timeFormatsFor("ko_KR").size(), 3);
        QCOMPARE(SettingRules::timeFormatsFor("es_ES").size(), 3);
        QCOMPARE(SettingRules::timeFormatsFor("zh_CN").size(), 3);
        // Upper case KO_KR gets five entries like en_US, not the three of ko_KR, because the code
        // is compared with its case.
        QCOMPARE(SettingRules::timeFormatsFor("KO_KR").size(), 5);
    }

    // Index 0 stands for the system language, 1 for English and 2 for Korean. Codes that are not
    // found also land on 0.
    void languages_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("system");
        QTest::addColumn<int>("index");
        // English would be index 1, but the match with the system language is tried first and
        // gives 0.
        QTest::newRow("system first") << "en_US"
                                      << "en_US" << 0;
        QTest::newRow("english") << "en_US"
                                 << "de_DE" << 1;
        QTest::newRow("korean") << "ko_KR"
                                << "de_DE" << 2;
        QTest::newRow("other code") << "pt_BR"
                                    << "de_DE" << 0;
        QTest::newRow("case counts") << "KO_KR"
                                     << "de_DE" << 0;
    }
    void languages()
    {
        QFETCH(QString, code);
        QFETCH(QString, system);
        QFETCH(int, index);
        QCOMPARE(SettingRules::languageIndexForCode(code, system), index);
    }

    // The language choice brings a date format, a time format and a unit with it. German has no
    // time format of its own and gets the same one as Korean.
    void languageDefaults()
    {
        QCOMPARE(SettingRules::languageDefaults("en_US").dateFormat, QString("MMM/dd/yyyy"));
        QCOMPARE(SettingRules::languageDefaults("en_US").timeFormat, QString("h:mm AP"));
        QCOMPARE(SettingRules::languageDefaults("ko_KR").dateFormat, QString("yyyy-MM-dd"));
        QCOMPARE(SettingRules::languageDefaults("ko_KR").timeFormat, QString("AP h:mm"));
        QCOMPARE(SettingRules::languageDefaults("de_DE").timeFormat, QString("AP h:mm"));
        QCOMPARE(SettingRules::languageDefaults("de_DE").unit, QString("mg/dL"));
    }

    // The four texts stand in a fixed order: start, end, low limit, high limit. The cleared column
    // lists positions in that order, so 0 is the start and 3 the high limit.
    void targets_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("check");
        QTest::addColumn<QList<int>>("cleared");
        using C = SettingRules::TargetCheck;
        QTest::newRow("good mg/dL") << QStringList { "80", "200", "70", "240" } << "mg/dL" << int(C::Passed)
                                    << QList<int> {};
        QTest::newRow("good mmol/L") << QStringList { "4.4", "11.1", "3.9", "13.3" } << "mmol/L" << int(C::Passed)
                                     << QList<int> {};
        // The 9999 is out of range as well, but a missing entry is reported first and no entry is
        // cleared.
        QTest::newRow("one empty") << QStringList { "80", "", "70", "9999" } << "mg/dL" << int(C::Missing)
                                   << QList<int> {};
        // All entries out of range are collected, not just the first: 5 is below 10 and 700 above
        // 600, so positions 0 and 3 are cleared.
        QTest::newRow("two out of range")
            << QStringList { "5", "200", "70", "700" } << "mg/dL" << int(C::OutOfRange) << QList<int> { 0, 3 };
        QTest::newRow("fraction in mg/dL")
            << QStringList { "80.5", "200", "70", "240" } << "mg/dL" << int(C::OutOfRange) << QList<int> { 0 };
        // A point without digits is no number, yet the field is not empty, so it counts as out of
        // range and not as missing.
        QTest::newRow("lone point") << QStringList { ".", "11.1", "3.9", "13.3" } << "mmol/L" << int(C::OutOfRange)
                                    << QList<int> { 0 };
        QTest::newRow("50 in mmol/L") << QStringList { "4.4", "50", "3.9", "13.3" } << "mmol/L" << int(C::OutOfRange)
                                      << QList<int> { 1 };
        QTest::newRow("bounds included") << QStringList { "10", "600", "10", "600" } << "mg/dL" << int(C::Passed)
                                         << QList<int> {};
        // Start must be strictly below end. Only the upper entry of the pair is cleared, and the
        // same holds for low and high in the next row.
        QTest::newRow("start equals end")
            << QStringList { "100", "100", "70", "240" } << "mg/dL" << int(C::StartNotBelowEnd) << QList<int> { 1 };
        QTest::newRow("low equals high") << QStringList { "80", "200", "240", "240" } << "mg/dL"
                                         << int(C::LowNotBelowHigh) << QList<int> { 3 };
        // The two pairs are not compared with each other: limits of 100 and 150 may lie inside
        // targets of 80 to 200.
        QTest::newRow("limits inside targets allowed")
            << QStringList { "80", "200", "100", "150" } << "mg/dL" << int(C::Passed) << QList<int> {};
    }
    void targets()
    {
        QFETCH(QStringList, texts);
        QFETCH(QString, unit);
        QFETCH(int, check);
        QFETCH(QList<int>, cleared);
        // The default bounds of the settings file.
        const auto inRange = [unit](double v) {
            if (unit == "mg/dL")
                return v == std::floor(v) && v >= 10 && v <= 600;
            return v >= 0.6 && v <= 33.3;
        };
        const SettingRules::TargetResult result = SettingRules::checkTargets(texts, inRange);
        QCOMPARE(int(result.check), check);
        QCOMPARE(result.cleared, cleared);
    }

    // The characters e, E and + are dropped and the rest is kept. Thus 1e2 becomes 12 and can no
    // longer be read as 100.
    void exponentChars()
    {
        QCOMPARE(SettingRules::withoutExponentChars("1e2"), QString("12"));
        QCOMPARE(SettingRules::withoutExponentChars("+5E"), QString("5"));
        QCOMPARE(SettingRules::withoutExponentChars("5.5"), QString("5.5"));
    }

    // Every mmol/L figure a target takes, typed and then carried through a
    // save, unit switches and another save, as the settings page does with
    // its entries: the figure and its mg/dL value stay as they were.
    void typedMmolTargetsKeepTheirFigure_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("point") << "en_US";
        // The shown text has a comma here while the stored one has a point, so a missing
        // conversion on either way shows up.
        QTest::newRow("decimal comma") << "pt_BR";
    }
    void typedMmolTargetsKeepTheirFigure()
    {
        QFETCH(QString, locale);
        // The returned guard must have a name. As a nameless temporary it would put the old locale
        // back before the loop starts.
        const auto restore = defaultLocaleUntilScopeEnds(locale);
        const QString key = QStringLiteral("begin_propose");
        QStringList drifted;
        // Counting in whole tenths covers 0.6 to 33.3 without adding up rounding errors, as steps
        // of 0.1 in a double would.
        for (int tenths = 6; tenths <= 333; ++tenths) {
            const QString figure = QString::number(tenths / 10.0, 'f', 1);
            // A freshly typed figure has no mg/dL value kept with it yet, hence the null string;
            // the value has to be worked out from the text.
            const GlucoseTargets::ShownTarget typed { LocaleNumbers::toShown(figure), QString() };
            // This first conversion is the reference: later steps must come back to exactly this
            // mg/dL value.
            const QString mgdl = GlucoseTargets::mgdlOf(typed, true);
            // Saved, and shown again from what was stored.
            const QHash<QString, QVariant> settings { { key, LocaleNumbers::toStored(typed.text) },
                { GlucoseTargets::mgdlKey(key), mgdl } };
            // The saved entry gets its kept mg/dL value back from the settings, while the unsaved
            // one below starts from the typed text alone. Both paths must end at the same figure.
            GlucoseTargets::ShownTarget saved { LocaleNumbers::toShown(settings.value(key).toString()),
                GlucoseTargets::keptMgdl(settings, key, true) };
            GlucoseTargets::ShownTarget unsaved = typed;
            // In mg/dL the entry shows the value that is kept for new pets.
            const QString shownInMgdl = GlucoseTargets::inUnit(typed, false).text;
            // Going to mg/dL and back three times makes a rounding error visible that would build
            // up from one switch to the next.
            for (int round = 0; round < 3; ++round) {
                saved = GlucoseTargets::inUnit(GlucoseTargets::inUnit(saved, false), true);
                unsaved = GlucoseTargets::inUnit(GlucoseTargets::inUnit(unsaved, false), true);
            }
            // Texts are brought back to the stored form before comparing, because figure is
            // written with a point in both locales.
            if (shownInMgdl != mgdl || LocaleNumbers::toStored(saved.text) != figure
                || GlucoseTargets::mgdlOf(saved, true) != mgdl || LocaleNumbers::toStored(unsaved.text) != figure
                || GlucoseTargets::mgdlOf(unsaved, true) != mgdl)
                drifted << figure + QStringLiteral(" -> ") + shownInMgdl + QLatin1Char('/') + saved.text
                        + QLatin1Char('/') + unsaved.text;
        }
        // Checking after the loop names all drifting figures in one run instead of stopping at the
        // first.
        QVERIFY2(drifted.isEmpty(), qPrintable(drifted.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(tst_ShellRules)
#include "tst_shellrules.moc"
