// Input controls: calendar buttons and the date range, number edits, spin
// box, radio groups, check box and icon-and-text buttons.

#include "KitTestSupport.h"
#include "LocaleText.h"
#include "TempSettings.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "uikit/UICalendarButton.h"
#include "uikit/UICalendarFromToView.h"
#include "uikit/UiCheckBox.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiNumberEdits.h"
#include "uikit/UiRadioButton.h"
#include "uikit/UiRadioGroups.h"
#include "uikit/UiSpinbox.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>
#include <QtTest>

using namespace KitTest;

// Drives the input controls as a user would, through key presses, pointer events and picks in the
// drop-down calendar, and also from code, then compares texts, values and signal counts. Most
// tests separate the two routes, because a change made from code is expected to stay silent while
// one made by the user is reported. Tables come from the slots ending in _data, one run for each
// row. Unit, language and date format live in shared settings and the number locale is global, so
// a test that changes one of them either puts it back or relies on the next test setting its own.
class tst_Inputs : public QObject {
    Q_OBJECT

private:
    // Writes the unit to the shared settings and touches no edit. It is not
    // UiGlucoseEdit::setUnit(), which converts the text of one edit. The value outlasts the test,
    // so each glucose test sets the unit it starts from.
    void setUnit(const QString &unit) { Settings::instance()->setValue(QStringLiteral("glucose_unit"), unit); }

    // A rounded button face written to a file, for the buttons that take paths.
    QString buttonPicture(const QString &name, const QColor &fill, const QSize &size = QSize(127, 52))
    {
        QImage img(size, QImage::Format_ARGB32);
        // The corners outside the rounded face stay see-through; without the fill the image would
        // start with undefined pixels.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0xce, 0x93, 0xb1), 1));
        p.setBrush(fill);
        // The half-pixel offsets put the one-pixel outline on pixel centres, which keeps the
        // straight edges sharp. At 127 by 52 the face is 122 by 45, starting at 2.5 and 3.5.
        p.drawRoundedRect(QRectF(2.5, 3.5, size.width() - 5, size.height() - 7), 8, 8);
        p.end();
        // The file lies in the test's temporary folder. The name must be unique among buttons
        // still in use, since a second picture of the same name replaces the first.
        const QString path = m_files.filePath(name);
        img.save(path);
        return path;
    }

private slots:
    void initTestCase()
    {
        m_settings.reset(new TempSettings(TempSettings::externalAgent(QStringLiteral("http://127.0.0.1:9"))));
        // The date texts expected below are written in this format, so a test that changes it has
        // to set it back.
        Settings::instance()->setValue(QStringLiteral("date_format"), QStringLiteral("yyyy-MM-dd"));
    }

    // A date set from code changes the text and emits nothing, while a pick in the calendar
    // changes the text and reports it once.
    void calendarButton()
    {
        UICalendarButton button;
        QCOMPARE(button.text(), QString()); // never given a date
        QCOMPARE(button.minimumWidth(), 150);
        QSignalSpy changed(&button, &UICalendarButton::dateChanged);
        button.setDate(QDate(2020, 1, 10));
        QCOMPARE(button.text(), QStringLiteral("2020-01-10"));
        QCOMPARE(button.date(), QDate(2020, 1, 10));
        QCOMPARE(changed.count(), 0);

        QString textWhenSignalled;
        // Records the text at the moment of the signal, to show that a receiver already finds the
        // new date on the button.
        connect(&button, &UICalendarButton::dateChanged, this, [&] { textWhenSignalled = button.text(); });
        button.calendar()->setSelectedDate(QDate(2020, 1, 12)); // the user picks a day
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toDate(), QDate(2020, 1, 12));
        QCOMPARE(textWhenSignalled, QStringLiteral("2020-01-12"));
        button.calendar()->setSelectedDate(QDate(2020, 1, 12)); // same day: nothing
        QCOMPARE(changed.count(), 1);

        // A new format does not touch the text on show; it takes effect with the next date set,
        // here 1 February as 01.02.2020.
        Settings::instance()->setValue(QStringLiteral("date_format"), QStringLiteral("dd.MM.yyyy"));
        QCOMPARE(button.text(), QStringLiteral("2020-01-12"));
        button.setDate(QDate(2020, 2, 1));
        QCOMPARE(button.text(), QStringLiteral("01.02.2020"));
        Settings::instance()->setValue(QStringLiteral("date_format"), QStringLiteral("yyyy-MM-dd"));

        // Enabled and disabled looks are told apart by text colour and icon, both read from the
        // style sheet so that no pixels need comparing.
        button.setEnabled(false);
        QVERIFY(button.styleSheet().contains(QLatin1String("#868787")));
        QVERIFY(button.styleSheet().contains(QLatin1String("calendar_disabled.png")));
        QVERIFY(!button.isEnabled());
        button.setEnabled(true);
        QVERIFY(button.styleSheet().contains(QLatin1String("#7d4a69")));
        QVERIFY(button.styleSheet().contains(QLatin1String("min-height: 27px")));
    }

    // This button holds a date but never shows it: the text stays empty after setDate(), and only
    // a pick in the calendar is reported.
    void calendarOnlyButton()
    {
        UiCalendarOnlyButton button;
        QSignalSpy changed(&button, &UiCalendarOnlyButton::dateChanged);
        button.setDate(QDate(2021, 5, 5));
        QCOMPARE(button.date(), QDate(2021, 5, 5));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(button.text(), QString());
        QCOMPARE(button.iconSize(), QSize(25, 24));
        button.show();
        QApplication::processEvents();
        QVERIFY(button.width() >= 25 + 24); // room for the icon and the arrow
        button.calendar()->setSelectedDate(QDate(2021, 5, 6));
        QCOMPARE(changed.count(), 1);
    }

    // The month name of the drop-down calendar keeps clear of its arrow.
    void calendarMonthHasRoom_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "en_US";
        QTest::newRow("Korean") << "ko_KR";
    }
    void calendarMonthHasRoom()
    {
        QFETCH(QString, language);
        Startup::ensureNanumFont();
        Settings::instance()->setValue(QStringLiteral("language_type"), language);
        // Puts the language back when the test function ends, also when a failed check leaves it
        // early, so that later tests do not run in Korean.
        const auto english
            = qScopeGuard([] { Settings::instance()->setValue(QStringLiteral("language_type"), "en_US"); });
        UICalendarButton button;
        button.setDate(QDate(2026, 12, 14));
        QCalendarWidget *calendar = button.calendar();
        // Takes the larger of hint and 200 in each direction, so the calendar gets a usable size
        // although it is shown outside its menu.
        calendar->resize(calendar->sizeHint().expandedTo(QSize(200, 200)));
        calendar->show();
        QApplication::processEvents();
        savePicture(calendar, QStringLiteral("uikit_calendar_%1.png").arg(language));
        // This is the object name Qt gives the month button inside QCalendarWidget. It is not part
        // of the public interface, hence the check for null.
        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), QLocale(language).standaloneMonthName(12));
        // The arrow's width is read from its picture, so the limit follows when the artwork
        // changes. The button must be at least as wide as the month name plus that arrow.
        const int arrow = QPixmap(QStringLiteral(":/images/common/icon/spin_down_normal.png")).width();
        QVERIFY2(month->width() >= month->fontMetrics().horizontalAdvance(month->text()) + arrow,
            qPrintable(QStringLiteral("month button %1 px wide").arg(month->width())));
    }

    // The reported columns are what the signal carries, the last two what the view holds
    // afterwards. They differ when the ends cross: picking the 25th as start of a range ending on
    // the 20th reports 25 and 20, and then the view holds 25 and 25.
    void rangeNeverCrosses_data()
    {
        QTest::addColumn<bool>("pickFrom");
        QTest::addColumn<QDate>("picked");
        QTest::addColumn<QDate>("reportedFrom");
        QTest::addColumn<QDate>("reportedTo");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate d10(2020, 1, 10), d20(2020, 1, 20), d25(2020, 1, 25), d05(2020, 1, 5), d15(2020, 1, 15);
        QTest::newRow("from after to") << true << d25 << d25 << d20 << d25 << d25;
        QTest::newRow("to before from") << false << d05 << d10 << d05 << d05 << d05;
        QTest::newRow("from inside") << true << d15 << d15 << d20 << d15 << d20;
        QTest::newRow("same day") << false << d10 << d10 << d10 << d10 << d10;
    }
    void rangeNeverCrosses()
    {
        QFETCH(bool, pickFrom);
        QFETCH(QDate, picked);
        QFETCH(QDate, reportedFrom);
        QFETCH(QDate, reportedTo);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        UICalendarFromToView view;
        view.show();
        // Each row starts from 10 to 20 January, set from code and before the spy exists, so only
        // the pick is counted.
        view.setRange(QDate(2020, 1, 10), QDate(2020, 1, 20));
        QSignalSpy range(&view, &UICalendarFromToView::rangeChanged);
        UICalendarButton *button = pickFrom ? view.fromButton() : view.toButton();
        // The menu is really opened, since the pick is also expected to close it. Pick and closing
        // together must give one report, not two.
        button->popup()->popup(button->mapToGlobal(QPoint(0, button->height())));
        QVERIFY(button->popup()->isVisible());
        button->calendar()->setSelectedDate(picked);
        QVERIFY(!button->popup()->isVisible());
        QCOMPARE(range.count(), 1);
        QCOMPARE(range.at(0).at(0).toDate(), reportedFrom);
        QCOMPARE(range.at(0).at(1).toDate(), reportedTo);
        QCOMPARE(view.fromDate(), from);
        QCOMPARE(view.toDate(), to);
        // The rule behind the table: whichever end is picked, the start never ends up after the
        // end.
        QVERIFY(view.fromDate() <= view.toDate());
    }

    // Typing into an open calendar of a date range either gives the date typed
    // in the field's own format or leaves the field as it was, whatever
    // locale the calendar shows.
    void typedDateIsNeverAnother_data()
    {
        // The languages write dates in different orders, and both ends of the range are tried,
        // because the calendar reads typed digits by its own locale while the field has a fixed
        // format.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("fromButton");
        QTest::newRow("pt_BR from") << "pt_BR" << true;
        QTest::newRow("pt_BR to") << "pt_BR" << false;
        QTest::newRow("en_US from") << "en_US" << true;
        QTest::newRow("ko_KR to") << "ko_KR" << false;
    }
    void typedDateIsNeverAnother()
    {
        QFETCH(QString, language);
        QFETCH(bool, fromButton);
        Settings::instance()->setValue(QStringLiteral("language_type"), language);
        const auto english
            = qScopeGuard([] { Settings::instance()->setValue(QStringLiteral("language_type"), "en_US"); });
        // The typed day lies inside the range, so neither end has to be moved along. It also shows
        // up swapped fields: 7 September with day and month exchanged would be 9 July, which
        // matches none of the allowed dates.
        const QDate from(2024, 9, 1), to(2024, 9, 30), typed(2024, 9, 7);
        UICalendarFromToView view;
        view.show();
        view.setRange(from, to);
        QSignalSpy range(&view, &UICalendarFromToView::rangeChanged);
        UICalendarButton *button = fromButton ? view.fromButton() : view.toButton();
        const QDate before = button->date();
        button->popup()->popup(button->mapToGlobal(QPoint(0, button->height())));
        QVERIFY(QTest::qWaitForWindowExposed(button->popup()));
        // Qt's internal name for the grid of days. Typing starts there, so it needs the focus
        // before the first key.
        QWidget *days = button->calendar()->findChild<QWidget *>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(days);
        days->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), typed.toString(QStringLiteral("yyyy-MM-dd")));
        // The focus widget is looked up again for Return, as typing may have moved the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Lets the event loop run, so that whatever the keys set off is done before the menu
        // closes.
        QTest::qWait(50);
        button->popup()->close();
        const QDate after = button->date();
        // Both outcomes are accepted: the entry is taken as typed, or it is dropped. Any third
        // date means it was misread.
        QVERIFY2(after == before || after == typed, qPrintable(after.toString(Qt::ISODate)));
        QCOMPARE(button->text(), after.toString(QStringLiteral("yyyy-MM-dd")));
        // Signals are checked as well as the final state, since a wrong date reported for a moment
        // would reach receivers even if the field recovered. Closing the menu may report the old
        // range, so both original ends are allowed.
        for (const QList<QVariant> &reported : qAsConst(range)) {
            for (const QVariant &date : reported)
                QVERIFY2(date.toDate() == from || date.toDate() == to || date.toDate() == typed,
                    qPrintable(date.toDate().toString(Qt::ISODate)));
        }
    }

    // Ranges set from code are not put in order and not reported. March to February stays as given
    // until one end is set again.
    void rangeFromCode()
    {
        UICalendarFromToView view(27, nullptr);
        QSignalSpy range(&view, &UICalendarFromToView::rangeChanged);
        view.setRange(QDate(2020, 3, 1), QDate(2020, 2, 1)); // taken as it is
        QCOMPARE(view.fromDate(), QDate(2020, 3, 1));
        view.setToDate(QDate(2020, 4, 1));
        view.setFromDate(QDate(2020, 3, 2));
        QCOMPARE(range.count(), 0);

        // Opening and closing without a pick reports the unchanged range.
        view.show();
        // Closing the menu is itself enough for a report, so receivers must expect a range equal
        // to the one they already have.
        view.toButton()->popup()->popup(QPoint(0, 0));
        view.toButton()->popup()->close();
        QCOMPARE(range.count(), 1);
        QCOMPARE(range.at(0).at(0).toDate(), QDate(2020, 3, 2));
        QCOMPARE(range.at(0).at(1).toDate(), QDate(2020, 4, 1));

        // The view passes the call on to its two buttons and stays enabled itself, so isEnabled()
        // of the view says nothing about whether dates can be picked.
        view.setEnabled(false);
        QVERIFY(view.isEnabled());
        QVERIFY(!view.fromButton()->isEnabled() && !view.toButton()->isEnabled());
    }

    // One mmol/L of glucose is about 18 mg/dL. A row gives the unit at the start, the text in the
    // field, the unit switched to and the text then expected, with one decimal for mmol/L and none
    // for mg/dL.
    void glucoseUnitSwitch_data()
    {
        QTest::addColumn<QString>("startUnit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("newUnit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty to mmol") << "mg/dL"
                                       << ""
                                       << "mmol/L"
                                       << "0.0";
        QTest::newRow("empty to mg") << "mmol/L"
                                     << ""
                                     << "mg/dL"
                                     << "0";
        QTest::newRow("100 to mmol") << "mg/dL"
                                     << "100"
                                     << "mmol/L"
                                     << "5.6";
        // The nearest whole mg/dL (100.9), which reads 5.6 again; 100 reads 5.6
        // too, but 6.6 cut to 118 would read 6.5.
        QTest::newRow("5.6 to mg") << "mmol/L"
                                   << "5.6"
                                   << "mg/dL"
                                   << "101";
        QTest::newRow("99 to mmol") << "mg/dL"
                                    << "99"
                                    << "mmol/L"
                                    << "5.5";
        QTest::newRow("5.5 to mg") << "mmol/L"
                                   << "5.5"
                                   << "mg/dL"
                                   << "99";
        QTest::newRow("999 to mmol") << "mg/dL"
                                     << "999"
                                     << "mmol/L"
                                     << "55.5";
        // 60.0 mmol/L comes to a little over 1080 mg/dL, four digits for a field that holds three,
        // so the last one is cut and 108 is left.
        QTest::newRow("60.0 cut to 3") << "mmol/L"
                                       << "60.0"
                                       << "mg/dL"
                                       << "108";
        QTest::newRow("comma as decimal") << "mmol/L"
                                          << "5,6"
                                          << "mg/dL"
                                          << "101";
        QTest::newRow("no number") << "mmol/L"
                                   << "x"
                                   << "mg/dL"
                                   << "0";
        // Switching to the unit already in use is not skipped: the text is converted as if it were
        // in the other unit.
        QTest::newRow("mmol again") << "mmol/L"
                                    << "5.6"
                                    << "mmol/L"
                                    << "0.0";
        // The same with mg/dL: 100 is taken as mmol/L, comes to about 1800 and is cut to the three
        // characters 180.
        QTest::newRow("mg again") << "mg/dL"
                                  << "100"
                                  << "mg/dL"
                                  << "180";
        // The edit knows "mg/dL" by its exact text and takes anything else as mmol/L; the test
        // body decides the expected mode the same way.
        QTest::newRow("any other text is mmol") << "mg/dL"
                                                << "180"
                                                << "mmol"
                                                << "10.0";
    }
    void glucoseUnitSwitch()
    {
        QFETCH(QString, startUnit);
        QFETCH(QString, text);
        QFETCH(QString, newUnit);
        QFETCH(QString, shown);
        setUnit(startUnit);
        UiGlucoseEdit edit;
        // Called once the setting is written and before the text is set, so that the length limit
        // of the starting unit applies to that text.
        edit.updateMaxLength();
        edit.setText(text);
        // The edit's own setUnit(), which converts the text and changes the length limit; the
        // shared setting keeps the starting unit.
        edit.setUnit(newUnit);
        QCOMPARE(edit.text(), shown);
        const bool mmol = newUnit != QLatin1String("mg/dL");
        QCOMPARE(edit.isMmolMode(), mmol);
        // Four characters hold a value such as 55.5, and three hold 999.
        QCOMPARE(edit.maxLength(), mmol ? 4 : 3);
    }

    // Texts set from code, which a QLineEdit does not hold back by its validator, so what is left
    // shows the edit's own cleaning. It is not the same as for keys: 5.55 stays whole here, while
    // typing 5.67 leaves 5.6.
    void glucoseFilter_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("left");
        QTest::newRow("5,55") << "mmol/L"
                              << "5,55"
                              << "5,5";
        QTest::newRow("1,2,") << "mmol/L"
                              << "1,2,"
                              << "1,2";
        QTest::newRow("5.5,") << "mmol/L"
                              << "5.5,"
                              << "5.5";
        QTest::newRow("5,5.") << "mmol/L"
                              << "5,5."
                              << "5,";
        QTest::newRow("5.55") << "mmol/L"
                              << "5.55"
                              << "5.55";
        QTest::newRow("10,") << "mg/dL"
                             << "10,"
                             << "10";
        // The exponent letter is removed and the digits close up: 1e2 becomes 12, so it is never
        // read as 100.
        QTest::newRow("1e2 mmol") << "mmol/L"
                                  << "1e2"
                                  << "12";
        QTest::newRow("1E2 mg") << "mg/dL"
                                << "1E2"
                                << "12";
        QTest::newRow("+5 mmol") << "mmol/L"
                                 << "+5"
                                 << "5";
        QTest::newRow("+5 mg") << "mg/dL"
                               << "+5"
                               << "5";
    }
    void glucoseFilter()
    {
        QFETCH(QString, unit);
        QFETCH(QString, text);
        QFETCH(QString, left);
        setUnit(unit);
        UiGlucoseEdit edit;
        edit.updateMaxLength();
        edit.setText(text);
        QCOMPARE(edit.text(), left);
    }

    // The same kind of input typed key by key. A refused key is dropped and the next one is tried
    // on the text so far, so 12.5 in mg/dL loses its point and becomes 125.
    void glucoseKeystrokes_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("left");
        QTest::newRow("mg whole") << "mg/dL"
                                  << "123"
                                  << "123";
        // The fourth digit is over the length limit of three and is ignored.
        QTest::newRow("mg four digits") << "mg/dL"
                                        << "1234"
                                        << "123";
        QTest::newRow("mg point") << "mg/dL"
                                  << "12.5"
                                  << "125";
        QTest::newRow("mg exponent") << "mg/dL"
                                     << "1e2"
                                     << "12";
        QTest::newRow("mg sign") << "mg/dL"
                                 << "+99"
                                 << "99";
        QTest::newRow("mmol one decimal") << "mmol/L"
                                          << "5.6"
                                          << "5.6";
        QTest::newRow("mmol two decimals") << "mmol/L"
                                           << "5.67"
                                           << "5.6";
        // The text may be four characters long, so 12.3 fills the field and the 4 is dropped, both
        // for its length and as a second decimal.
        QTest::newRow("mmol long") << "mmol/L"
                                   << "12.34"
                                   << "12.3";
        QTest::newRow("mmol exponent") << "mmol/L"
                                       << "1e5"
                                       << "15";
        QTest::newRow("mmol letters") << "mmol/L"
                                      << "5a.b6"
                                      << "5.6";
        QTest::newRow("mmol comma decimals") << "mmol/L"
                                             << "5,67"
                                             << "5,6";
        // The second comma is refused, and the 3 after it would be a second decimal.
        QTest::newRow("mmol two commas") << "mmol/L"
                                         << "1,2,3"
                                         << "1,2";
        QTest::newRow("mg comma") << "mg/dL"
                                  << "1,00"
                                  << "100";
    }
    void glucoseKeystrokes()
    {
        QFETCH(QString, unit);
        QFETCH(QString, keys);
        QFETCH(QString, left);
        setUnit(unit);
        UiGlucoseEdit edit;
        edit.updateMaxLength();
        edit.show();
        // The keys go to the widget one at a time, so length limit, validator and cleaning all act
        // as they do for a user.
        QTest::keyClicks(&edit, keys);
        QCOMPARE(edit.text(), left);
    }

    // Under a decimal-comma locale the edit takes and shows a comma, also
    // when it converts between the units.
    void glucoseEditInCommaLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("pt_BR") << "pt_BR";
        QTest::newRow("es_CL") << "es_CL";
    }
    void glucoseEditInCommaLocale()
    {
        QFETCH(QString, locale);
        // A default-made QLocale is the default in force at that moment, kept here so it can be
        // put back at the end.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        setUnit(QStringLiteral("mmol/L"));
        {
            // The edits live in an inner block, so they are gone before the default locale changes
            // back.
            UiGlucoseEdit edit;
            edit.updateMaxLength();
            edit.show();
            QTest::keyClicks(&edit, QStringLiteral("5,6"));
            QCOMPARE(edit.text(), QStringLiteral("5,6"));
            // Goes there and back: 5,6 becomes 101, and 101 divided by about 18 reads 5,6 again,
            // with the comma the locale asks for.
            edit.setUnit(QStringLiteral("mg/dL"));
            QCOMPARE(edit.text(), QStringLiteral("101"));
            edit.setUnit(QStringLiteral("mmol/L"));
            QCOMPARE(edit.text(), QStringLiteral("5,6"));
            UiDoubleEdit decimal(nullptr);
            // The plain decimal edit follows the locale as well; the range here is 0 to 1000 with
            // one decimal.
            decimal.setRange(0, 1000, 1);
            decimal.show();
            QTest::keyClicks(&decimal, QStringLiteral("4,5"));
            QCOMPARE(decimal.text(), QStringLiteral("4,5"));
        }
        QLocale::setDefault(before);
    }

    // 79 and 80 mg/dL both show as 4.4: the edit keeps the value it was shown
    // from through unit switches, and while its text reads the same number.
    void glucoseEditKeepsItsMgdl_data()
    {
        // Besides the locale, a row gives the texts typed one after another, the text left in the
        // field, the mg/dL value still remembered, and what the field shows after switching to
        // mg/dL.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("typed"); // each typed over the whole text
        QTest::addColumn<QString>("left"); // the text then
        QTest::addColumn<QString>("exact");
        QTest::addColumn<QString>("inMgdl"); // after switching to mg/dL
        QTest::newRow("untouched") << "C" << QStringList() << "4.4"
                                   << "80"
                                   << "80";
        // Converted afresh, 4.4 would come to about 79. The 80 shows that the remembered value is
        // used, since the text still reads the same number.
        QTest::newRow("retyped") << "C" << QStringList { "4.4" } << "4.4"
                                 << "80"
                                 << "80";
        QTest::newRow("retyped under pt_BR") << "pt_BR" << QStringList { "4,4" } << "4,4"
                                             << "80"
                                             << "80";
        // A point under a comma locale stays in the text as typed but reads as the same 4.4, so
        // the remembered 80 still holds.
        QTest::newRow("retyped with a point under pt_BR") << "pt_BR" << QStringList { "4.4" } << "4.4"
                                                          << "80"
                                                          << "80";
        // Typing 4,5 does not discard the remembered value for good: once the text reads 4,4
        // again, the 80 is back.
        QTest::newRow("another number, then back") << "pt_BR" << QStringList { "4,5", "4,4" } << "4,4"
                                                   << "80"
                                                   << "80";
        // The last 0 would be a second decimal and is refused, so the text ends as 4,4.
        QTest::newRow("a second decimal is not taken") << "pt_BR" << QStringList { "4,40" } << "4,4"
                                                       << "80"
                                                       << "80";
        // Another number converts as typed, to the nearest whole mg/dL.
        QTest::newRow("another number") << "pt_BR" << QStringList { "4,5" } << "4,5"
                                        << ""
                                        << "81";
        // An empty field stands for no value at all: nothing is remembered, and mg/dL shows 0.
        QTest::newRow("emptied") << "pt_BR" << QStringList { "" } << ""
                                 << ""
                                 << "0";
    }
    void glucoseEditKeepsItsMgdl()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, typed);
        QFETCH(QString, left);
        QFETCH(QString, exact);
        QFETCH(QString, inMgdl);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        setUnit(QStringLiteral("mmol/L"));
        {
            UiGlucoseEdit edit;
            edit.updateMaxLength();
            edit.show();
            // Writes the number with the decimal sign of the locale just set, so pt_BR starts from
            // 4,4.
            const QString shown = localDecimal(QStringLiteral("4.4"));
            // Hands over the text together with the mg/dL value it was rounded from, which the
            // text alone could not give back.
            edit.setTextWithMgdl(shown, QStringLiteral("80"));
            QCOMPARE(edit.exactMgdl(), QStringLiteral("80"));
            for (const QString &text : typed) {
                edit.setFocus();
                edit.selectAll();
                // Clearing the field first takes the edit through an empty text before each entry,
                // so the remembered value must survive that as well.
                QTest::keyClick(&edit, Qt::Key_Backspace);
                QTest::keyClicks(&edit, text);
            }
            QCOMPARE(edit.text(), left);
            QCOMPARE(edit.exactMgdl(), exact);
            edit.setUnit(QStringLiteral("mg/dL"));
            QCOMPARE(edit.text(), inMgdl);
            // A whole mg/dL text above zero is exact, its mmol/L text is not.
            edit.setUnit(QStringLiteral("mmol/L"));
            // After the way back, the remembered value is the number that stood in the mg/dL
            // field, such as 81 for the typed 4,5. A 0 from an emptied field does not count as a
            // value, so there the text is empty.
            QCOMPARE(edit.exactMgdl(), inMgdl.toInt() > 0 ? inMgdl : QString());
            // Only the untouched row has no typed text, so only there must the field show its
            // starting text again.
            if (typed.isEmpty()) {
                QCOMPARE(edit.text(), shown);
                // Another text set by code stands for itself.
                edit.setText(QStringLiteral("4.5"));
                QCOMPARE(edit.exactMgdl(), QString());
            }
        }
        QLocale::setDefault(before);
    }

    // The integer edit cleans text from code as well, dropping commas and letters. The decimal
    // edit relies on its validator, which holds back keys only.
    void integerAndDecimalFilters()
    {
        UiIntEdit integer(nullptr);
        integer.setText(QStringLiteral("1,0"));
        QCOMPARE(integer.text(), QStringLiteral("10"));
        integer.setText(QStringLiteral("1e2"));
        QCOMPARE(integer.text(), QStringLiteral("12"));

        UiDoubleEdit decimal(nullptr);
        decimal.setText(QStringLiteral("1e2")); // code bypasses this filter
        QCOMPARE(decimal.text(), QStringLiteral("1e2"));
        decimal.clear();
        decimal.show();
        QTest::keyClicks(&decimal, QStringLiteral("1e2"));
        QCOMPARE(decimal.text(), QStringLiteral("12"));
        QVERIFY(qobject_cast<const UiNumberValidator *>(decimal.validator()));
        decimal.clear();
        // Six decimals are taken as long as no range is set, so the 7 and the 8 are refused.
        QTest::keyClicks(&decimal, QStringLiteral("1.12345678"));
        QCOMPARE(decimal.text(), QStringLiteral("1.123456"));
        // From here on 0 to 500 with two decimals applies, and the 4 of 1.234 is refused.
        decimal.setRange(0, 500, 2);
        decimal.clear();
        QTest::keyClicks(&decimal, QStringLiteral("1.234"));
        QCOMPARE(decimal.text(), QStringLiteral("1.23"));
        // 600 may still become 60; 5000 never fits.
        decimal.clear();
        QTest::keyClicks(&decimal, QStringLiteral("6000"));
        // The third 0 is refused, but 600 stays in the field although it is over 500. Callers
        // therefore have to ask hasAcceptableInput() before they use the number.
        QCOMPARE(decimal.text(), QStringLiteral("600"));
        QVERIFY(!decimal.hasAcceptableInput());

        // An edit made with a starting text has no validator, and setRange() does not add one, so
        // this text is not limited by the 0 to 1 given.
        UiDoubleEdit plain(QStringLiteral("2.5"), nullptr);
        plain.setRange(0, 1, 1); // no validator: nothing to change
        QVERIFY(!plain.validator());
        QCOMPARE(plain.text(), QStringLiteral("2.5"));
    }

    // Limits and steps as they are before setRange() is called: hours go by 1 from -1 to 13,
    // minutes by 10 from 0 to 50. At a limit the text stays as it is.
    void spinBoxSteps_data()
    {
        QTest::addColumn<bool>("hourMode");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hour 12 up") << true << "12" << true << "13";
        QTest::newRow("hour 13 up stays") << true << "13" << true << "13";
        // Below zero no padding is added: the step down from 00 shows -1.
        QTest::newRow("hour 0 down") << true << "00" << false << "-1";
        QTest::newRow("hour -1 down stays") << true << "-1" << false << "-1";
        QTest::newRow("hour typed 7 up") << true << "7" << true << "08";
        QTest::newRow("minute 40 up") << false << "40" << true << "50";
        QTest::newRow("minute 50 up stays") << false << "50" << true << "50";
        QTest::newRow("minute 0 down stays") << false << "00" << false << "00";
        // An empty field counts as 0, so one step up gives 10.
        QTest::newRow("minute empty up") << false << "" << true << "10";
    }
    void spinBoxSteps()
    {
        QFETCH(bool, hourMode);
        QFETCH(QString, start);
        QFETCH(bool, up);
        QFETCH(QString, shown);
        UiSpinbox box(hourMode);
        QCOMPARE(box.size(), QSize(65, 28));
        QCOMPARE(box.edit()->text(), QString());
        // Goes past setValue(), as typing does, so the step has to start from the text in the
        // field.
        box.edit()->setText(start);
        QSignalSpy clicked(&box, &UiSpinbox::onClickedSpinButton);
        QSignalSpy changed(&box, &UiSpinbox::valueChanged);
        // Collects the signals in the order they arrive. The change must come before the click, so
        // that a receiver of the click finds the new value known everywhere.
        QStringList order;
        connect(&box, &UiSpinbox::valueChanged, this, [&] { order << QStringLiteral("value"); });
        connect(&box, &UiSpinbox::onClickedSpinButton, this, [&] { order << QStringLiteral("click"); });
        press(up ? box.upButton() : box.downButton());
        QCOMPARE(box.edit()->text(), shown);
        QCOMPARE(box.valueText(), shown);
        QCOMPARE(box.value(), shown.toInt());
        QCOMPARE(clicked.count(), 1); // also when the value stays
        QCOMPARE(clicked.at(0).at(0).toString(), shown);
        // At a limit the text does not change, and then only the click is reported.
        if (shown != start)
            QCOMPARE(order, (QStringList { QStringLiteral("value"), QStringLiteral("click") }));
        else
            QCOMPARE(order, QStringList { QStringLiteral("click") });
    }

    // Leaving the field shows a typed number with two digits; the value set
    // last stays as it was, and no change is told: the number is the same.
    void spinBoxPadsTypedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("hourMode");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hour 7") << "7" << true << "07";
        QTest::newRow("hour 0") << "0" << true << "00";
        QTest::newRow("hour 23") << "23" << true << "23";
        QTest::newRow("hour 07 unchanged") << "07" << true << "07";
        // A minus sign is left alone: -1 is already two characters long and is not padded.
        QTest::newRow("hour -1 unchanged") << "-1" << true << "-1";
        QTest::newRow("minute 5") << "5" << false << "05";
        QTest::newRow("minute empty stays empty") << "" << false << "";
    }
    void spinBoxPadsTypedText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, hourMode);
        QFETCH(QString, shown);
        UiSpinbox box(hourMode);
        // Sets the ranges of a clock, which the untouched box does not have; hours also allow -1,
        // which one of the rows types.
        box.setRange(hourMode ? -1 : 0, hourMode ? 23 : 59);
        box.setReadOnly(false);
        // 9 appears in no row, so finding it still there afterwards proves that padding the text
        // does not store the typed number.
        box.setValue(9);
        box.edit()->setText(typed);
        // Made after the text is set, so that only signals from leaving the field are counted.
        QSignalSpy changed(&box, &UiSpinbox::valueChanged);
        // Sent straight to the edit, so the test does not depend on the window system giving or
        // taking the focus.
        QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box.edit(), &leaving);
        QCOMPARE(box.edit()->text(), shown);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(box.value(), 9);
        // The text is put back unpadded, because the first pass already padded it, and Return is
        // then tried as the other way to finish an entry.
        box.edit()->setText(typed);
        QTest::keyClick(box.edit(), Qt::Key_Return);
        QCOMPARE(box.edit()->text(), shown);
    }

    // With a range of its own, the box stops at that limit: 23 stays 23 on a press of the up
    // button.
    void spinBoxRangeAndLook()
    {
        UiSpinbox box(true);
        box.setRange(0, 23);
        box.setValue(23);
        QCOMPARE(box.edit()->text(), QStringLiteral("23"));
        press(box.upButton());
        QCOMPARE(box.edit()->text(), QStringLiteral("23"));
        box.setValue(5);
        QCOMPARE(box.value(), 5);
        QCOMPARE(box.edit()->text(), QStringLiteral("05"));

        // setEnabled() acts on the parts inside: the field turns read-only and grey and the step
        // buttons are disabled, while the box itself goes on reporting that it is enabled.
        box.setEnabled(false);
        QVERIFY(box.edit()->isReadOnly());
        QVERIFY(box.edit()->styleSheet().contains(QLatin1String("#868787")));
        QVERIFY(!box.upButton()->isEnabled());
        QVERIFY(box.isEnabled());
        box.setEnabled(true);
        QVERIFY(!box.edit()->isReadOnly());
        QVERIFY(box.edit()->styleSheet().contains(QLatin1String("#501c3b")));
        // Typing keeps to the range's digits: no mark, no third digit.
        box.edit()->clear();
        // The point is refused, then 1 and 2 fill the two places a range up to 23 needs, and the 3
        // and 4 no longer fit.
        QTest::keyClicks(box.edit(), QStringLiteral("1.234"));
        QCOMPARE(box.edit()->text(), QStringLiteral("12"));
    }

    // A press by either button is reported, but only the left one changes the mark, so a receiver
    // has to read isChecked() and must not count signals.
    void checkBox()
    {
        UiCheckBox box(QStringLiteral("Trend graph"), true, true, 0, nullptr);
        QVERIFY(box.isChecked());
        QVERIFY(box.captionLabel()->styleSheet().isEmpty()); // unstyled until setChecked
        QSignalSpy checked(&box, &UiCheckBox::onChecked);
        press(&box, Qt::RightButton);
        QCOMPARE(checked.count(), 1);
        QVERIFY(box.isChecked());
        press(&box);
        QCOMPARE(checked.count(), 2);
        QVERIFY(!box.isChecked());
        // Setting the mark from code emits nothing, but it gives the caption its style: bold when
        // checked, normal and grey when not.
        box.setChecked(true);
        QCOMPARE(checked.count(), 2);
        QCOMPARE(box.captionLabel()->styleSheet(), QStringLiteral("font: bold; color: #501c3b;"));
        box.setChecked(false);
        QCOMPARE(box.captionLabel()->styleSheet(), QStringLiteral("font:normal; color: rgb(135,135,135);"));

        // Without a caption the box is centred, and the width given to the constructor caps it.
        // With a caption and width 0, as in the first box, it is aligned left.
        UiCheckBox bare(QString(), false, false, 30, nullptr);
        QCOMPARE(bare.layout()->alignment(), Qt::AlignCenter);
        QCOMPARE(bare.maximumWidth(), 30);
        QCOMPARE(box.layout()->alignment(), Qt::AlignLeft);
    }

    void radioGroupReportsOnlyRealChoices()
    {
        // isChecked(true) asks about the first choice and isChecked(false) about the second, so
        // exactly one of the two should hold.
        UiRadio2Group group(QStringLiteral("cm"), QStringLiteral("ft"), true);
        QVERIFY(group.isChecked(true));
        // The signal is named by text, so a wrong name is noticed only when the test runs, not
        // when it is built.
        QSignalSpy first(&group, SIGNAL(radio1Toggled()));
        QSignalSpy second(&group, SIGNAL(radio2Toggled()));

        press(group.radio(1)); // already checked: reported again, nothing changes
        QCOMPARE(first.count(), 1);
        QVERIFY(group.isChecked(true));

        // The right button cannot move the choice. It is reported only on the choice already made,
        // as the press further down shows.
        press(group.radio(2), Qt::RightButton); // would not change anything: not reported
        QCOMPARE(second.count(), 0);
        QVERIFY(group.isChecked(true));
        QVERIFY(!group.isChecked(false));

        press(group.radio(2));
        QCOMPARE(second.count(), 1);
        QVERIFY(group.isChecked(false));
        QVERIFY(!group.isChecked(true));

        press(group.radio(2), Qt::RightButton); // the choice it already is
        QCOMPARE(second.count(), 2);

        group.setChecked(true); // code emits nothing
        QCOMPARE(first.count(), 1);
        QVERIFY(group.isChecked(true));
    }

    // The larger groups count their choices from 1. An index outside that, such as 0 or 9, clears
    // them all, and asking about one that does not exist gives false.
    void radioGroupsByIndex()
    {
        UiRadio3Group three(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), false);
        three.setChecked(0);
        for (int i = 1; i <= 3; ++i)
            QVERIFY(!three.isChecked(i));
        QSignalSpy third(&three, SIGNAL(radio3Toggled()));
        // A press makes a choice also where none was made before.
        press(three.radio(3));
        QCOMPARE(third.count(), 1);
        QVERIFY(three.isChecked(3) && !three.isChecked(1) && !three.isChecked(2));
        QVERIFY(!three.isChecked(4));

        UiRadio4Group four(
            QStringLiteral("CSV"), QStringLiteral("Excel"), QStringLiteral("PDF"), QStringLiteral("JPG"));
        QCOMPARE(four.maximumHeight(), 31);
        QVERIFY(four.isChecked(1));
        four.setChecked(4);
        QVERIFY(four.isChecked(4) && !four.isChecked(1));
        four.setChecked(9);
        for (int i = 1; i <= 4; ++i)
            QVERIFY(!four.isChecked(i));

        UiRadio2by2Group grid(
            QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("Neutered"), QStringLiteral("Spayed"));
        auto *layout = qobject_cast<QGridLayout *>(grid.layout());
        int row, column, rowSpan, columnSpan;
        // Finds the grid cell of the third choice. Column and row are compared as one point:
        // column 0, row 1, which is the start of the second line.
        layout->getItemPosition(layout->indexOf(grid.radio(3)), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QPoint(column, row), QPoint(0, 1));
        // 110 wide, wider when a text needs it.
        grid.adjustSize();
        QCOMPARE(grid.radio(1)->width(), 110);
        UiRadio2by2Group wide(QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("Male(Neutered)"),
            QStringLiteral("Female(Neutered) and more"));
        wide.adjustSize();
        QVERIFY(wide.radio(4)->width() > 110);
        // Being wider than 110 is not enough; the width must also reach what the long text asks
        // for, or it would be cut.
        QVERIFY(wide.radio(4)->width() >= wide.radio(4)->sizeHint().width());
        QSignalSpy fourth(&grid, SIGNAL(radio4Toggled()));
        press(grid.radio(4));
        QCOMPARE(fourth.count(), 1);
        QVERIFY(grid.isChecked(4) && !grid.isChecked(1));
    }

    void radioGroupDisabledAndPictures()
    {
        UiRadio2Group group(QStringLiteral("NO"), QStringLiteral("YES"), true);
        // As with the spin box, the group passes this on to its choices and stays enabled itself,
        // so the caption colour and the ignored press are what show the effect.
        group.setEnabled(false);
        QVERIFY(group.isEnabled());
        QVERIFY(group.radio(2)->captionLabel()->styleSheet().contains(QLatin1String("#868787")));
        QSignalSpy second(&group, SIGNAL(radio2Toggled()));
        press(group.radio(2));
        QCOMPARE(second.count(), 0);
        QVERIFY(group.isChecked(true));
        group.setEnabled(true);
        QVERIFY(group.radio(2)->captionLabel()->styleSheet().contains(QLatin1String("#7d4a69")));

        // Pictures may make a group taller but not lower: at a height of 30, pictures 40 high
        // raise it to 40, and pictures 20 high leave it at 30.
        const QString tall = buttonPicture(QStringLiteral("tall.png"), Qt::white, QSize(40, 40));
        const QString low = buttonPicture(QStringLiteral("low.png"), Qt::white, QSize(40, 20));
        UiRadio3Group pictures(QString(), QString(), QString(), true);
        pictures.resize(200, 30);
        pictures.setImages(tall, tall, tall);
        QCOMPARE(pictures.height(), 40);
        QCOMPARE(pictures.maximumHeight(), 40);
        UiRadio3Group lower(QString(), QString(), QString(), true);
        lower.resize(200, 30);
        lower.setImages(low, low, low);
        QCOMPARE(lower.height(), 30);
        QVERIFY(!lower.radio(1)->captionLabel()->pixmap(Qt::ReturnByValue).isNull());
    }

    void iconTextButton()
    {
        const QString normal = buttonPicture(QStringLiteral("normal.png"), QColor(0xfb, 0xee, 0xf4));
        const QString over = buttonPicture(QStringLiteral("over.png"), QColor(0xce, 0x93, 0xb1));
        const QString grey = buttonPicture(QStringLiteral("grey.png"), QColor(0xdd, 0xdd, 0xdd));

        // The button takes its size from the normal picture, 127 by 52, and is not allowed to grow
        // past it.
        UiHIconTextButton bare(normal, over, false, false);
        QCOMPARE(bare.size(), QSize(127, 52));
        QCOMPARE(bare.maximumSize(), QSize(127, 52));
        QSignalSpy clicked(&bare, &UiHIconTextButton::onClickedButton);
        // Here the click comes with the release, unlike UIButton, which reports on the press. The
        // right button counts too.
        release(&bare, Qt::RightButton);
        QCOMPARE(clicked.count(), 1);

        UiHIconTextButton button(normal, over, true, true);
        // Without a picture of its own, the button falls back to this one while it is disabled.
        QCOMPARE(button.disabledImage, QStringLiteral(":/images/common/button/button_disabled.png"));
        button.setTextStyleSheet(QStringLiteral("color: #7d4a69;"));
        // The button adds a transparent border image to the caption's style. Otherwise the label
        // would inherit the picture from the button's style sheet and draw it a second time behind
        // the text.
        QCOMPARE(button.textLabel()->styleSheet(), QStringLiteral("color: #7d4a69;border-image: transparent;"));
        enter(&button); // no over style: the normal caption style stays
        QCOMPARE(button.styleSheet(), QStringLiteral("border-image:url(") + over + QStringLiteral(");"));
        QCOMPARE(button.textLabel()->styleSheet(), QStringLiteral("color: #7d4a69;border-image: transparent;"));
        leave(&button);
        QCOMPARE(button.styleSheet(), QStringLiteral("border-image:url(") + normal + QStringLiteral(");"));

        // Selected, the button uses the over style even when none was given, so the normal colour
        // is gone and only the added border rule is left.
        button.setSelected(true); // empty over style plus the transparent border
        QCOMPARE(button.textLabel()->styleSheet(), QStringLiteral("border-image: transparent;"));
        // A selected button keeps the over picture when the pointer leaves.
        leave(&button);
        QCOMPARE(button.styleSheet(), QStringLiteral("border-image:url(") + over + QStringLiteral(");"));

        // The layout stays centred with an icon and after a text given with 16; given with 196,
        // that number becomes the alignment itself.
        button.setIcon(QStringLiteral(":/images/common/icon/calendar_normal.png"));
        QCOMPARE(button.buttonLayout()->alignment(), Qt::AlignCenter);
        button.setText(QStringLiteral("Save"), 16);
        QCOMPARE(button.buttonLayout()->alignment(), Qt::AlignCenter);
        button.setText(QStringLiteral("Download"), 196);
        QCOMPARE(int(button.buttonLayout()->alignment()), 196);
        QCOMPARE(button.contentsMargins(), QMargins(0, 0, 0, 5));

        // A plain field with no setter behind it. It is set before setEnabled(false), whose style
        // sheet is built from it.
        button.disabledImage = grey;
        button.setDisabledTextStyleSheet(QStringLiteral("color: #868787;"));
        button.setEnabled(false);
        QCOMPARE(button.styleSheet(), QStringLiteral("border-image:url(") + grey + QStringLiteral(");"));
        // While disabled, neither entering nor releasing has an effect: the grey picture stays,
        // and no further click is counted.
        enter(&button);
        QCOMPARE(button.styleSheet(), QStringLiteral("border-image:url(") + grey + QStringLiteral(");"));
        release(&button);
        QCOMPARE(clicked.count(), 1);
        button.setEnabled(true); // a selected button shows the normal picture until the pointer leaves
        QCOMPARE(button.styleSheet(), QStringLiteral("border-image:url(") + normal + QStringLiteral(");"));
        leave(&button);
        QCOMPARE(button.styleSheet(), QStringLiteral("border-image:url(") + over + QStringLiteral(");"));
        QVERIFY(button.isSelected());
    }

    void picture()
    {
        setUnit(QStringLiteral("mg/dL"));
        const QString normal = buttonPicture(QStringLiteral("save_normal.png"), QColor(0xfb, 0xee, 0xf4));
        const QString over = buttonPicture(QStringLiteral("save_over.png"), QColor(0xf3, 0xd3, 0xe3));

        QWidget page;
        page.setObjectName(QStringLiteral("page"));
        // The rules name their objects, so the white ground and the caption font do not spread to
        // the controls, which keep the look they set themselves.
        page.setStyleSheet(QStringLiteral("QWidget#page { background: white; } QLabel#caption { color: #501c3b; "
                                          "font: bold 14px; }"));
        auto *grid = new QGridLayout(&page);
        grid->setHorizontalSpacing(18);
        grid->setVerticalSpacing(14);
        // Captured by reference below, so each call to addRow() moves on by one line.
        int row = 0;
        auto addRow = [&](const QString &text, QWidget *w) {
            auto *caption = new QLabel(text);
            caption->setObjectName(QStringLiteral("caption"));
            grid->addWidget(caption, row, 0);
            // The row is raised only here, after the caption has been placed, so caption and
            // control share a line.
            grid->addWidget(w, row++, 1, Qt::AlignLeft | Qt::AlignVCenter);
        };
        auto *range = new UICalendarFromToView(27, nullptr);
        range->setRange(QDate(2026, 11, 30), QDate(2026, 12, 14));
        addRow(QStringLiteral("Period"), range);
        auto *disabledRange = new UICalendarFromToView(27, nullptr);
        disabledRange->setRange(QDate(2026, 12, 1), QDate(2026, 12, 7));
        disabledRange->setEnabled(false);
        addRow(QStringLiteral("Period (disabled)"), disabledRange);
        auto *calendarOnly = new UiCalendarOnlyButton;
        addRow(QStringLiteral("Date"), calendarOnly);
        auto *time = new QWidget;
        auto *timeLayout = new QHBoxLayout(time);
        timeLayout->setContentsMargins(0, 0, 0, 0);
        auto *hour = new UiSpinbox(true);
        hour->setRange(0, 23);
        hour->setValue(8);
        auto *minute = new UiSpinbox(false);
        minute->setValue(30);
        auto *off = new UiSpinbox(false);
        off->setValue(0);
        off->setEnabled(false);
        timeLayout->addWidget(hour);
        timeLayout->addWidget(minute);
        timeLayout->addWidget(off);
        addRow(QStringLiteral("Time"), time);
        auto *glucose = new UiGlucoseEdit;
        glucose->updateMaxLength();
        glucose->setText(QStringLiteral("126"));
        glucose->setFixedWidth(80);
        glucose->setStyleSheet(QStringLiteral("border: 1px solid #ce93b1; border-radius: 6px; padding: 3px 6px; "
                                              "color: #501c3b; font: bold 15px;"));
        addRow(QStringLiteral("Glucose (mg/dL)"), glucose);
        auto *species = new UiRadio2Group(QStringLiteral("Dog"), QStringLiteral("Cat"), true);
        addRow(QStringLiteral("Species"), species);
        auto *types = new UiRadio4Group(
            QStringLiteral("CSV"), QStringLiteral("Excel"), QStringLiteral("PDF"), QStringLiteral("JPG"));
        types->setChecked(3);
        addRow(QStringLiteral("File type"), types);
        auto *gender = new UiRadio2by2Group(
            QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("Neutered"), QStringLiteral("Spayed"));
        gender->setChecked(4);
        gender->setEnabled(false);
        addRow(QStringLiteral("Sex (disabled)"), gender);
        auto *checks = new QWidget;
        auto *checksLayout = new QHBoxLayout(checks);
        checksLayout->setContentsMargins(0, 0, 0, 0);
        const QStringList reports { QStringLiteral("Trend graph"), QStringLiteral("Logbook"),
            QStringLiteral("Diary list") };
        for (int i = 0; i < reports.size(); ++i) {
            auto *box = new UiCheckBox(reports.at(i), i != 1, true, 0, nullptr);
            box->setChecked(i != 1);
            checksLayout->addWidget(box);
        }
        addRow(QStringLiteral("Reports"), checks);
        auto *buttons = new QWidget;
        auto *buttonsLayout = new QHBoxLayout(buttons);
        buttonsLayout->setContentsMargins(0, 0, 0, 0);
        // Hands the button back, so that one call can make it and also select or disable it.
        auto makeButton = [&](const QString &text) {
            auto *b = new UiHIconTextButton(normal, over, false, true);
            b->setTextStyleSheet(QStringLiteral("color: #7d4a69; font: bold 15px;"));
            b->setOverTextStyleSheet(QStringLiteral("color: #501c3b; font: bold 15px;"));
            b->setDisabledTextStyleSheet(QStringLiteral("color: #868787; font: bold 15px;"));
            b->setText(text, 16);
            buttonsLayout->addWidget(b);
            return b;
        };
        makeButton(QStringLiteral("Save"));
        makeButton(QStringLiteral("1 month"))->setSelected(true);
        makeButton(QStringLiteral("Delete"))->setEnabled(false);
        addRow(QStringLiteral("Buttons"), buttons);

        page.resize(660, 560);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QApplication::processEvents();
        // Only the writing of the file is checked; the look is for the eye.
        QVERIFY(QFile::exists(savePicture(&page, QStringLiteral("uikit_inputs.png"))));

        // The calendar as it drops down.
        UICalendarButton *from = range->fromButton();
        QWidget *calendar = from->calendar();
        // The calendar normally gets its size from the menu it drops down in. Shown without the
        // menu, it needs one set here.
        calendar->resize(calendar->sizeHint().expandedTo(QSize(200, 200)));
        calendar->show();
        QApplication::processEvents();
        QVERIFY(QFile::exists(savePicture(calendar, QStringLiteral("uikit_calendar.png"))));
    }

private:
    // Kept for the life of the test object, so that all tests read and write the temporary
    // settings.
    QScopedPointer<TempSettings> m_settings;
    // Holds the pictures written by buttonPicture(). The folder is deleted with the test object,
    // after the buttons that use its files, which are local to the tests.
    QTemporaryDir m_files;
};

// Supplies main() with the application object the widgets need, then runs the slots of the class.
QTEST_MAIN(tst_Inputs)
#include "tst_inputs.moc"
