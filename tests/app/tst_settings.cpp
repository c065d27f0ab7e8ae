// The settings store over a real Settings.ini in a temporary folder.

#include "RestrictedFiles.h"
#include "TempSettings.h"
#include "app/Settings.h"

#include <QSettings>
#include <QtTest>
#include <functional>

namespace {

// The user's own choices, none of them a default.
const QHash<QString, QVariant> kChosen { { "language_type", "ko_KR" }, { "glucose_unit", "mmol/L" },
    { "date_format", "dd/MMM/yyyy" }, { "time_format", "hh:mm" }, { "begin_propose", "5.0" }, { "end_propose", "10.0" },
    { "hypoglycemia", "3.5" }, { "hyperglycemia", "14.0" } };

// Every way one key (or two) reaches the file.
const QList<QPair<const char *, std::function<void(Settings &)>>> kWriters {
    { "export path", [](Settings &s) { s.setRecentExportPath("/tmp/exports"); } },
    { "export type", [](Settings &s) { s.setRecentExportType("PDF"); } },
    { "export duration", [](Settings &s) { s.setRecentExportDuration(2); } },
    { "export period", [](Settings &s) { s.setRecentExportPeriod(QDate(2024, 1, 1), QDate(2024, 2, 1)); } },
    { "export type default", [](Settings &s) { s.getRecentExportType(); } },
    { "export date default", [](Settings &s) { s.getRecentExportFromDate(); } },
    { "curve standard", [](Settings &s) { s.setGlucoseCurveStandard(180); } },
    { "meter serials", [](Settings &s) { s.setQcSerialNumbers("A1", "A2"); } },
    { "meter keys", [](Settings &s) { s.setQcAesKeys("k1", "k2"); } },
    { "baud rate", [](Settings &s) { s.setBaudrate(19200); } },
    { "text value", [](Settings &s) { s.setTextValue("q_blename", "meter"); } },
    { "one key of a table",
        [](Settings &s) {
            // A table of one key goes through the same setSettings() the test fills the file with,
            // so a partial table also has to bring back the keys it does not name.
            s.setSettings({ { "recent export type", "CSV" } });
        } },
};

} // namespace

// The tests share no state. Each makes a TempSettings first and a Settings after it: Settings
// takes no path and reads the stored values while it is constructed, so the temporary place and
// its keys have to be there before. Making a second Settings over the same TempSettings stands for
// the next start of the program.
class tst_Settings : public QObject {
    Q_OBJECT

    QString read(const TempSettings &temp, const QString &key) { return temp.storedOnDisk(key); }
    // The file's values of many keys, read in one go.
    void compareStored(const TempSettings &temp, const QList<QPair<QString, QString>> &expected)
    {
        // The expected values are compared with the INI file through a QSettings of its own, so a
        // value that Settings only holds in memory does not pass for a stored one.
        QSettings file(temp.settingsFile(), QSettings::IniFormat);
        // Qt 5 does not take an INI file for UTF-8 by itself, and the codec has to be set before
        // the first value is read.
        file.setIniCodec("UTF-8");
        for (const auto &e : expected) {
            // A key that is not in the file gives an invalid QVariant and so an empty string.
            // Expecting "" therefore means "absent or empty", as missingTargetsFollowTheKeptUnit()
            // does for end_propose_mgdl.
            const QString actual = file.value(e.first).toString();
            // A failing QVERIFY2 returns from this helper only: the first mismatch ends the list
            // and marks the test failed, and the caller goes on with its next line.
            QVERIFY2(actual == e.second,
                qPrintable(QStringLiteral("%1 is \"%2\", not \"%3\"").arg(e.first, actual, e.second)));
        }
    }

private slots:
    // No setter is called before the file is compared, so constructing Settings alone has to write
    // the defaults. The language and the database path are computed, not spelled out, because they
    // depend on the machine's locale and on the temporary folder.
    void firstRunWritesDefaults()
    {
        TempSettings temp;
        Settings settings;
        compareStored(temp,
            { { "language_type", QLocale::system().name() }, { "database_url", "http://localhost:9001/" },
                { "database_location", "local" }, { "glucose_unit", "mg/dL" }, { "date_format", "yyyy-MM-dd" },
                { "time_format", "AP h:mm" }, { "database_filepath", temp.sharedFolder() + "/kanoro.sqlite" },
                { "vg_mgdl_high", "600" }, { "vg_mgdl_low", "10" }, { "vg_mmol_high", "33.3" },
                { "vg_mmol_low", "0.6" }, { "glucose_curve_standard", "150" }, { "begin_propose", "80" },
                { "end_propose", "200" }, { "hypoglycemia", "70" }, { "hyperglycemia", "240" },
                { "settings_version", "100" } });
        QVERIFY(settings.isLocal);
        QVERIFY(settings.shouldStartAgent());
        QCOMPARE(settings.databaseFilePath, temp.sharedFolder() + "/kanoro.sqlite");
        QCOMPARE(settings.languageAtStart, QLocale::system().name());
        QCOMPARE(settings.startLanguage, settings.languageAtStart);
    }

    // The file lacks glucose_unit, so the start fills in what is missing. Keys already there have
    // to come through unchanged, also where a default exists: vg_mgdl_high stays 400 and does not
    // become 600.
    void partialFileKeepsUserValues()
    {
        TempSettings temp({ { "language_type", "ko_KR" }, { "date_format", "dd/MM/yyyy" }, { "vg_mgdl_high", 400 },
            { "database_location", "external" }, { "database_url_0", "http://127.0.0.1:1/" } });
        Settings settings;
        compareStored(temp,
            { { "glucose_unit", "mg/dL" }, { "time_format", "AP h:mm" }, { "language_type", "ko_KR" },
                { "date_format", "dd/MM/yyyy" }, { "vg_mgdl_high", "400" }, { "database_location", "external" } });
        // The kept "external" decides: no local agent beside the external one.
        QVERIFY(!settings.isLocal);
        // The stored address is on this machine, but at port 1 and not at the local agent's 9001,
        // so it counts as somebody else's agent and is returned as it was typed.
        QVERIFY(!settings.shouldStartAgent());
        QCOMPARE(settings.getAgentUrl(), QString("http://127.0.0.1:1/"));
    }

    // The unit has to be known before the missing targets are chosen: with mmol/L kept in the
    // file, writing the mg/dL default 80 for begin_propose would set a target far beyond any
    // sensible reading.
    void missingTargetsFollowTheKeptUnit()
    {
        TempSettings temp({ { "language_type", "en_US" }, { "glucose_unit", "mmol/L" }, { "end_propose", "9.5" } });
        Settings settings;
        // The mmol/L defaults match the mg/dL ones divided by about 18 and rounded to one decimal:
        // 80 gives 4.4, 70 gives 3.9 and 240 gives 13.3. The user's 9.5 stays, where the default
        // 200 would have given 11.1. As 4.4 times 18 is about 79, the exact 80 is lost by
        // rounding, hence the separate _mgdl keys checked below.
        compareStored(temp,
            { { "begin_propose", "4.4" }, { "end_propose", "9.5" }, { "hypoglycemia", "3.9" },
                { "hyperglycemia", "13.3" } });
        // The entry limits have units of their own and stay as they are.
        QCOMPARE(read(temp, "vg_mgdl_high"), QString("600"));
        // Beside each default written in mmol/L its mg/dL value (4.4 is also 79);
        // none for the target the file already held.
        compareStored(temp,
            { { "begin_propose_mgdl", "80" }, { "end_propose_mgdl", "" }, { "hypoglycemia_mgdl", "70" },
                { "hyperglycemia_mgdl", "240" } });
    }

    // With language_type, glucose_unit and database_filepath all present, a file counts as
    // complete and the other defaults are not added. The file in missingTargetsFollowTheKeptUnit()
    // has the first two only and is filled in. Other tests use these three keys to keep the start
    // from adding defaults to their rows.
    void completeFileIsNotFilledIn()
    {
        TempSettings temp({ { "language_type", "en_US" }, { "glucose_unit", "mg/dL" }, { "database_filepath", "x" } });
        Settings settings;
        QVERIFY(read(temp, "vg_mgdl_high").isEmpty());
        // A path already in a complete file is left alone by the start, even one that leads
        // nowhere; a save through setSettings() is another matter, see
        // setSettingsKeepsDerivedDatabasePath().
        QCOMPARE(read(temp, "database_filepath"), QString("x"));
        // A missing upper limit reads as 0 and rejects every positive value.
        QVERIFY(!settings.isGlucoseInRange(100, "mg/dL"));
    }

    // Whoever reads an external agent's key reaches the records through it: a
    // settings file that holds one is the user's alone, also after a save.
    void fileWithAnAgentKeyIsPrivate_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("privateFile");
        QTest::newRow("a key") << QString(64, QLatin1Char('c')) << true;
        QTest::newRow("an empty key") << QString() << false;
        // "-" stands for leaving the key out of the file, since an empty string is already taken
        // by the row above. An empty key gives no access, so that file keeps its modes just as one
        // without a key does.
        QTest::newRow("no key") << QStringLiteral("-") << false;
    }
    void fileWithAnAgentKeyIsPrivate()
    {
        QFETCH(QString, key);
        QFETCH(bool, privateFile);
        QHash<QString, QVariant> keys { { "language_type", "en_US" }, { "glucose_unit", "mg/dL" },
            { "database_filepath", "x" }, { "database_location", "external" },
            { "database_url_0", "http://10.0.0.1:9001/" } };
        if (key != QLatin1String("-"))
            keys.insert(QStringLiteral("database_url_key_0"), key);
        TempSettings temp(keys);
        const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        // The file is opened to group and others before Settings sees it. A private file
        // afterwards can then only be the work of Settings, and in the rows without a key the open
        // modes have to survive.
        QVERIFY(QFile::setPermissions(temp.settingsFile(), open));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        {
            Settings settings;
            // The mask covers reading and writing by group and others. A private file must have
            // none of these bits, while for the other rows one remaining bit is enough. This first
            // check comes before any setter, so the start itself has to close the file.
            QCOMPARE(bool(QFile::permissions(temp.settingsFile()) & others), !privateFile);
            settings.setRecentExportType(QStringLiteral("csv"));
        }
        // Checked again once the Settings object is gone, so that neither the save above nor
        // anything written on destruction may loosen a private file or tighten an open one.
        QCOMPARE(bool(QFile::permissions(temp.settingsFile()) & others), !privateFile);
        QCOMPARE(temp.storedOnDisk(QStringLiteral("recent export type")), QStringLiteral("csv"));
    }

    void agentAddress_data()
    {
        QTest::addColumn<QVariantHash>("keys");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("start");
        // These three keys make the file complete, so the start adds no database_location of its
        // own and the "missing location" row really runs without one.
        const QVariantHash base { { "language_type", "en_US" }, { "glucose_unit", "mg/dL" },
            { "database_filepath", "x" } };
        // Adds a row's keys to a copy of the base; a key in both takes the row's value.
        auto with = [&](QVariantHash more) {
            QVariantHash keys = base;
            for (auto it = more.cbegin(); it != more.cend(); ++it)
                keys.insert(it.key(), it.value());
            return keys;
        };
        // The local agent is reached where it surely listens, never by a name
        // that may also lead to another account's listener on ::1.
        QTest::newRow("local") << with({ { "database_location", "local" } }) << "http://127.0.0.1:9001/" << true
                               << true;
        QTest::newRow("missing location") << with({}) << "http://127.0.0.1:9001/" << true << true;
        // The comparison with "external" is case-sensitive: another spelling counts as local, and
        // the address stored beside it is ignored.
        QTest::newRow("capital External is local")
            << with({ { "database_location", "External" }, { "database_url_0", "http://10.0.0.1:9001/" } })
            << "http://127.0.0.1:9001/" << true << true;
        QTest::newRow("external, entry 0")
            << with({ { "database_location", "external" }, { "database_url_0", "http://10.0.0.1:9001/" } })
            << "http://10.0.0.1:9001/" << false << false;
        // Entry 0 is filled as well, so that falling back to it instead of following the selection
        // would show as 10.0.0.1.
        QTest::newRow("external, selected 2")
            << with({ { "database_location", "external" }, { "database_url_selected", 2 },
                   { "database_url_0", "http://10.0.0.1:9001/" }, { "database_url_2", "http://10.0.0.2:9001/" } })
            << "http://10.0.0.2:9001/" << false << false;
        // Being external and starting an agent are separate answers. isLocal follows the stored
        // location and stays false, while shouldStartAgent() looks at the address: localhost at
        // port 9001 is the local agent's, so it is started, and the address is rewritten to
        // 127.0.0.1.
        QTest::newRow("external naming the local address") << with({ { "database_location", "external" },
            { "database_url_selected", 2 }, { "database_url_2", "http://localhost:9001/" } })
                                                           << "http://127.0.0.1:9001/" << false << true;
        // The bracketed loopback without a closing slash comes out in the same form as the local
        // address, so the two compare equal as strings.
        QTest::newRow("external naming the IPv6 loopback")
            << with({ { "database_location", "external" }, { "database_url_0", "http://[::1]:9001" } })
            << "http://127.0.0.1:9001/" << false << true;
        // Port 9002 is not the local agent's, so nothing is started and even the name localhost
        // stays as typed.
        QTest::newRow("external on another local port")
            << with({ { "database_location", "external" }, { "database_url_0", "http://localhost:9002/" } })
            << "http://localhost:9002/" << false << false;
        QTest::newRow("external without address")
            << with({ { "database_location", "external" } }) << "" << false << false;
        // A selection that is no number falls back to entry 0, as a missing one does.
        QTest::newRow("selection not a number") << with({ { "database_location", "external" },
            { "database_url_selected", "two" }, { "database_url_0", "http://10.0.0.1:9001/" } })
                                                << "http://10.0.0.1:9001/" << false << false;
    }
    void agentAddress()
    {
        QFETCH(QVariantHash, keys);
        QFETCH(QString, url);
        QFETCH(bool, local);
        QFETCH(bool, start);
        TempSettings temp(keys);
        Settings settings;
        QCOMPARE(settings.getAgentUrl(), url);
        QCOMPARE(settings.isLocal, local);
        QCOMPARE(settings.shouldStartAgent(), start);
        QCOMPARE(settings.agentUrlAtStart, url);
        QVERIFY(!settings.needRestart());
        settings.setValue("database_location", local ? "external" : "local");
        QCOMPARE(settings.needRestart(), settings.getAgentUrl() != url);
    }

    // A start raises a mark that is missing, below 100 or not a number to 100, and leaves a higher
    // one such as 250 as it is.
    void settingsVersion_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << QVariant() << "100";
        QTest::newRow("99") << QVariant("99") << "100";
        QTest::newRow("100") << QVariant("100") << "100";
        QTest::newRow("250") << QVariant("250") << "250";
        QTest::newRow("word") << QVariant("hundred") << "100";
    }
    void settingsVersion()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        TempSettings temp;
        // An invalid QVariant means the key is not written at all. The mark has to be in the file
        // before Settings is constructed, because the start is what changes it.
        if (stored.isValid())
            temp.write({ { "settings_version", stored } });
        Settings settings;
        QCOMPARE(read(temp, "settings_version"), expected);
    }

    void unusableValues()
    {
        // The unit is matched by its exact spelling: "mmol/l" with a small l is not "mmol/L" and
        // reads as mg/dL.
        TempSettings temp({ { "glucose_unit", "mmol/l" }, { "glucose_curve_standard", -5 },
            { "recent export from date", "not a date" } });
        Settings settings;
        QCOMPARE(settings.getGlucoseUnit(), QString("mg/dL"));
        QVERIFY(!settings.isMmolUnit());
        QCOMPARE(settings.getGlucoseCurveStandard(), 150);
        // The replacement for the stored -5 is written back to the file, not just returned.
        QCOMPARE(read(temp, "glucose_curve_standard"), QString("150"));
        settings.setGlucoseCurveStandard(0);
        QCOMPARE(settings.getGlucoseCurveStandard(), 150);
        QCOMPARE(settings.getRecentExportFromDate(), QDate::currentDate());
        QCOMPARE(settings.getRecentExportType(), QString("XLS"));
        // Reading a default also stores it, which is why two getters stand among kWriters.
        QCOMPARE(read(temp, "recent export type"), QString("XLS"));
        settings.setRecentExportType("");
        QCOMPARE(settings.getRecentExportType(), QString("XLS"));
        settings.setRecentExportType("PDF");
        QCOMPARE(settings.getRecentExportType(), QString("PDF"));
        QVERIFY(!settings.getRecentExportPath().isEmpty());
        const QString before = settings.getRecentExportPath();
        // An empty path does not replace the one in use.
        settings.setRecentExportPath("");
        QCOMPARE(settings.getRecentExportPath(), before);
        QCOMPARE(settings.getRecentExportDuration(), 0);
        QCOMPARE(settings.getSaveDataCount(), 0);
        // Keys with blanks are written the way the INI format escapes them.
        QFile file(temp.settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("recent%20export%20type=PDF"));
    }

    void baudrate_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        // Values 0 to 2 are read as places in a list of speeds, 9600, 19200 and 115200; a larger
        // number such as 57600 is taken as the speed itself. Missing and negative values give
        // 9600.
        QTest::newRow("missing") << QVariant() << 9600;
        QTest::newRow("index 0") << QVariant(0) << 9600;
        QTest::newRow("index 1") << QVariant(1) << 19200;
        QTest::newRow("index 2") << QVariant(2) << 115200;
        QTest::newRow("negative") << QVariant(-4) << 9600;
        QTest::newRow("speed") << QVariant(57600) << 57600;
    }
    void baudrate()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        TempSettings temp;
        Settings settings;
        // Stored with setValue(), not setBaudrate(), so that an index or a negative number gets in
        // as it is and getBaudrate() has to interpret it.
        if (stored.isValid())
            settings.setValue("baudrate", stored);
        QCOMPARE(settings.getBaudrate(), expected);
    }

    void setSettingsKeepsDerivedDatabasePath()
    {
        TempSettings temp;
        Settings settings;
        // Saves the full table with three changes: the database path is derived from the data
        // folder, so the one handed in is dropped, while the other two keys of the same table are
        // kept.
        QHash<QString, QVariant> table = settings.getSettings();
        table.insert("database_filepath", "/elsewhere/evil.sqlite");
        table.insert("date_format", "dd/MMM/yyyy");
        table.insert("recent export path", "/tmp/exports");
        settings.setSettings(table);
        QCOMPARE(read(temp, "database_filepath"), settings.databaseFilePath);
        QCOMPARE(read(temp, "date_format"), QString("dd/MMM/yyyy"));
        QCOMPARE(settings.getRecentExportPath(), QString("/tmp/exports"));
    }

    void reportSelectionsLiveInMemory()
    {
        TempSettings temp;
        Settings settings;
        QCOMPARE(settings.reportTypeIndex(), 0);
        QCOMPARE(settings.reportDurationIndex(), 3);
        QCOMPARE(settings.reportFromDate(), QDate::currentDate());
        QCOMPARE(settings.reportToDate(), QDate::currentDate());
        // Type and duration get different numbers, as do the two dates below, so that swapped
        // arguments would show.
        settings.setReportIndexes(2, 1);
        settings.setReportPeriod(QDate(2020, 1, 1), QDate(2020, 2, 1));
        QCOMPARE(settings.reportTypeIndex(), 2);
        QCOMPARE(settings.reportDurationIndex(), 1);
        QCOMPARE(settings.reportFromDate(), QDate(2020, 1, 1));
        QCOMPARE(settings.reportToDate(), QDate(2020, 2, 1));
        QVERIFY(read(temp, "report type").isEmpty());
    }

    // Settings.ini goes while the program runs: the next write of any one key
    // writes every setting, and the next start finds the user's settings.
    void vanishedFileComesBackWhole_data()
    {
        QTest::addColumn<int>("writer");
        // The row carries an index into kWriters, since a column needs a type known to Qt's
        // meta-type system and std::function is not one by itself.
        for (int i = 0; i < kWriters.size(); ++i)
            QTest::newRow(kWriters.at(i).first) << i;
    }
    void vanishedFileComesBackWhole()
    {
        QFETCH(int, writer);
        TempSettings temp;
        Settings settings;
        // None of the chosen values is a default, so a file rebuilt from defaults instead of the
        // user's settings fails the comparison below.
        QVERIFY(settings.setSettings(kChosen));
        QVERIFY(QFile::remove(temp.settingsFile()));
        kWriters.at(writer).second(settings);
        for (auto it = kChosen.cbegin(); it != kChosen.cend(); ++it)
            QCOMPARE(read(temp, it.key()), it.value().toString());
        // Settings outside kChosen have to come back too, here the derived path and a default
        // entry limit.
        QCOMPARE(read(temp, "database_filepath"), settings.databaseFilePath);
        QCOMPARE(read(temp, "vg_mgdl_high"), QString("600"));
        QCOMPARE(settings.getGlucoseUnit(), QString("mmol/L"));
        Settings next;
        QCOMPARE(next.fileAtStart(), Settings::FileAtStart::Complete);
        QVERIFY(!next.wereResetAtStart());
        QCOMPARE(next.languageAtStart, QString("ko_KR"));
        QCOMPARE(next.getGlucoseUnit(), QString("mmol/L"));
    }

    // A file that cannot be written: the write says so, and what the
    // program reads stays what the file holds, now and at the next start.
    void unwritableFileKeepsWhatIsShown_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("file and folder read-only") << true;
        QTest::newRow("file gone, folder read-only") << false;
    }
    void unwritableFileKeepsWhatIsShown()
    {
        QFETCH(bool, fileThere);
        TempSettings temp;
        Settings settings;
        QCOMPARE(settings.getGlucoseUnit(), QString("mg/dL"));
        // The file has to go before its folder is made read-only, since removing it needs write
        // permission on the folder.
        if (!fileThere)
            QVERIFY(QFile::remove(temp.settingsFile()));
        {
            QStringList paths { temp.configDir() };
            // A file that is gone has no modes to change, so it is listed only where it exists.
            // The folder is restricted in both rows, otherwise a missing file could simply be
            // created again.
            if (fileThere)
                paths.prepend(temp.settingsFile());
            RestrictedFiles readOnly(paths, RestrictedFiles::readOnly());
            // The failed write must also be undone in memory: if the getters below returned mmol/L
            // now, the display would change back at the next start.
            QVERIFY(!settings.setSettings(kChosen));
            QCOMPARE(settings.getGlucoseUnit(), QString("mg/dL"));
            QCOMPARE(settings.getDateFormat(), QString("yyyy-MM-dd"));
            QVERIFY(!settings.contains("recent export type"));
            // A default that cannot be kept is still the default.
            QCOMPARE(settings.getRecentExportType(), QString("XLS"));
            QVERIFY(!settings.contains("recent export type"));
            settings.setRecentExportDuration(3);
            QCOMPARE(settings.getRecentExportDuration(), 0);
            QCOMPARE(QFile::exists(temp.settingsFile()), fileThere);
        }
        if (fileThere)
            QCOMPARE(read(temp, "glucose_unit"), QString("mg/dL"));
        // Writable again: the next write keeps everything.
        QVERIFY(settings.setSettings({ { "glucose_unit", "mmol/L" } }));
        QCOMPARE(read(temp, "glucose_unit"), QString("mmol/L"));
        // The write above names the unit only, yet the language is in the file even where the file
        // was gone. The 240 below also shows that changing the unit through setSettings() does not
        // convert the targets.
        QCOMPARE(read(temp, "language_type"), QLocale::system().name());
        QCOMPARE(read(temp, "hyperglycemia"), QString("240"));
    }

    // Whether a start says the settings were reset: only when this user's
    // settings were kept in the file (an earlier start of this user on it, or
    // the version mark every start writes) and are gone or unreadable. An
    // earlier start that kept them in another file, or a database found in
    // the data folder (in a shared folder, another user's), is no such sign.
    void resetAtStart_data()
    {
        QTest::addColumn<QByteArray>("file"); // "none" for no file
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("earlierStart"); // "", "here" or "elsewhere"
        QTest::addColumn<bool>("database");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("reset");
        // Holds the three keys that make a file complete, and the version mark.
        const QByteArray complete = "[General]\nlanguage_type=ko_KR\nglucose_unit=mmol/L\ndatabase_filepath=x\n"
                                    "settings_version=100\n";
        const QByteArray exportKeysOnly = "[General]\nrecent%20export%20type=PDF\n";
        // Keys put in place before the program's first start: there is no version mark and no
        // earlier start, so the missing ones are not a loss.
        const QByteArray provisioned = "[General]\ndatabase_location=external\ndatabase_url_0=http://10.0.0.1:9001/\n";
        const QByteArray lostKeysWithMark = "[General]\nsettings_version=100\nrecent%20export%20type=PDF\n";
        // The states travel as int, so the enum needs no registration as a column type.
        const int missing = int(Settings::FileAtStart::Missing);
        const int incomplete = int(Settings::FileAtStart::Incomplete);
        const int unreadable = int(Settings::FileAtStart::Unreadable);
        QTest::newRow("first start") << QByteArray("none") << false << "" << false << missing << false;
        QTest::newRow("first start beside a database") << QByteArray("none") << false << "" << true << missing << false;
        QTest::newRow("file gone since an earlier start")
            << QByteArray("none") << false << "here" << false << missing << true;
        QTest::newRow("earlier start kept another file")
            << QByteArray("none") << false << "elsewhere" << true << missing << false;
        QTest::newRow("provisioned file, first start") << provisioned << false << "" << true << incomplete << false;
        // An empty file is Incomplete, not Missing; the two differ in the state but not in the
        // answer, as nothing of the user's was kept in either.
        QTest::newRow("empty file, first start") << QByteArray() << false << "" << false << incomplete << false;
        // The file itself has no version mark here, so the sign of the earlier start has to come
        // from a trace kept outside it.
        QTest::newRow("only export keys left after an earlier start")
            << exportKeysOnly << false << "here" << false << incomplete << true;
        QTest::newRow("keys lost, version mark kept") << lostKeysWithMark << false << "" << false << incomplete << true;
        QTest::newRow("complete") << complete << false << "here" << true << int(Settings::FileAtStart::Complete)
                                  << false;
        QTest::newRow("damaged") << QByteArray("[General]\n\x01\xff=\n[[[\n=x\n") << false << "" << false << unreadable
                                 << true;
        QTest::newRow("not readable") << complete << true << "" << false << unreadable << true;
    }
    void resetAtStart()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, unreadable);
        QFETCH(QString, earlierStart);
        QFETCH(bool, database);
        QFETCH(int, state);
        QFETCH(bool, reset);
        TempSettings temp;
        if (earlierStart == "here") {
            // Constructing Settings is the whole earlier start. The file it writes is removed
            // further down, which leaves only its traces outside the file.
            Settings earlier;
        } else if (earlierStart == "elsewhere") {
            QTemporaryDir elsewhere;
            qputenv("KANORO_CONFIG_DIR", elsewhere.path().toLocal8Bit());
            {
                // Destroyed before the variable is set back, so the whole earlier start runs with
                // the other folder.
                Settings earlier;
            }
            // Has to point back at the temporary folder before the Settings under test is made, or
            // that one would look in the folder just left.
            qputenv("KANORO_CONFIG_DIR", temp.configDir().toLocal8Bit());
        }
        if (database) {
            QVERIFY(QDir().mkpath(temp.sharedFolder()));
            QFile db(temp.sharedFolder() + "/kanoro.sqlite");
            QVERIFY(db.open(QIODevice::WriteOnly));
        }
        // The result is not checked, because without an earlier start here there may be no file to
        // remove.
        QFile::remove(temp.settingsFile());
        if (file != "none") {
            QFile out(temp.settingsFile());
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        // Made only after the file is written, as its content could not be put in once the
        // permissions are gone. The pointer keeps the restriction in force beyond the if, until
        // the test returns, and being declared after temp it is destroyed first, while the file's
        // folder still exists.
        std::unique_ptr<RestrictedFiles> locked;
        if (unreadable)
            locked = std::make_unique<RestrictedFiles>(QStringList { temp.settingsFile() }, QFileDevice::Permissions());
        Settings settings;
        QCOMPARE(int(settings.fileAtStart()), state);
        QCOMPARE(settings.wereResetAtStart(), reset);
    }

    void nonAsciiValuesSurviveAsUtf8()
    {
        TempSettings temp;
        {
            Settings settings;
            settings.setTextValue("q_blename", QString::fromUtf8("혈당계 Ä"));
        }
        QFile file(temp.settingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The raw bytes are searched, since reading back through Settings alone would also succeed
        // with the \x escapes QSettings writes without a codec.
        QVERIFY(file.readAll().contains(QString::fromUtf8("혈당계 Ä").toUtf8()));
        Settings again;
        QCOMPARE(again.getTextValue("q_blename"), QString::fromUtf8("혈당계 Ä"));
    }
};

// The settings need no window or font, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
