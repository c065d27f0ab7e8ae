// The settings page: showing the stored settings, the target checks, the unit
// switch, language defaults and the restart a new language needs.

#include "LocaleText.h"
#include "RestrictedFiles.h"
#include "TempSettings.h"
#include "UrlCatcher.h"
#include "app/NotificationCenter.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "shell/ExitConfirmDialog.h"
#include "shell/SettingView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UiGlucoseEdit.h"
#include "uikit/UiHIconTextButton.h"
#include "uikit/UiRadio2Group.h"
#include "uikit/UiRadioButton.h"
#include "users/OwnerPetRecords.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QtTest>

namespace {
// The object names of the four target fields, which edit() hands to findChild. The order is start,
// end, low, high, and each four-item list of targets in these tests follows it.
const char *const kTargets[]
    = { "beginMealLineEdit", "endMealLineEdit", "hypoglycemiaLineEdit", "hyperglycemiaLineEdit" };
// The settings keys of the same four targets, index for index with kTargets. The loops use one i
// for both arrays, so a reordering has to be made in both. The mg/dL value kept beside a target is
// stored under its key plus "_mgdl".
const char *const kTargetKeys[] = { "begin_propose", "end_propose", "hypoglycemia", "hyperglycemia" };
} // namespace

// init() puts the settings back before each test function and each data row, so the tests can run
// alone or in any order. Most of them follow one path: store() prepares the settings, a
// SettingView reads them as it is built, the fields and radios are worked, and stored() tells what
// was kept.
class tst_SettingView : public QObject {
    Q_OBJECT

    std::unique_ptr<TempSettings> m_settings;
    // The language code taken before any test has stored another one. init() writes it back, and
    // the tests compare with it where a language must not have been saved.
    QString m_startLanguage;

    // The pages are never shown, so fields are found by object name. findChild gives null for an
    // unknown name, and the callers use the result at once, so kTargets has to match the names the
    // page gives its fields.
    static UiGlucoseEdit *edit(SettingView *page, int i) { return page->findChild<UiGlucoseEdit *>(kTargets[i]); }
    static QStringList targets(SettingView *page)
    {
        QStringList texts;
        for (int i = 0; i < 4; ++i)
            texts << edit(page, i)->text();
        return texts;
    }
    // Sets the texts from code, which QLineEdit does not report as an edit by the user. Tests that
    // depend on a value having been typed send key events instead.
    static void setTargets(SettingView *page, const QStringList &texts)
    {
        for (int i = 0; i < 4; ++i)
            edit(page, i)->setText(texts[i]);
    }
    static QComboBox *combo(SettingView *page, const char *name) { return page->findChild<QComboBox *>(name); }
    // The balloons are a list shared by the whole program, not children of one page. What an
    // earlier step put up stays in this result until the test deletes it.
    static QStringList balloonTexts()
    {
        QStringList texts;
        for (UIBalloonAlertView *balloon : UIBalloonAlertView::balloons())
            texts << balloon->text();
        return texts;
    }
    // Asks TempSettings rather than Settings::instance(), so that a value held only by the running
    // program can be told apart from one that was written.
    QString stored(const char *key) const { return m_settings->storedOnDisk(QLatin1String(key)); }
    // Goes through the same Settings object the page uses and then syncs. Call it before building
    // the SettingView that is to show the values. Keys not named keep what they had.
    static void store(const QHash<QString, QVariant> &keys)
    {
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            Settings::instance()->setValue(it.key(), it.value());
        Settings::instance()->sync();
    }
    static void pickLanguage(SettingView *page, int index)
    {
        // As the user's choice does: the index changes, then "activated" follows.
        combo(page, "languageFormatComboBox")->setCurrentIndex(index);
        // QComboBox emits "activated" only when the user chooses an entry, never for
        // setCurrentIndex(), so the signal is raised here by name. Without it, code that waits for
        // a user's choice would not run.
        QMetaObject::invokeMethod(combo(page, "languageFormatComboBox"), "activated", Q_ARG(int, index));
    }
    // A disabled button ignores clicks. Where a test has made no change that enables Save, it has
    // to call setEditButtonsEnabled(true) first, or this does nothing.
    static void save(SettingView *page) { QTest::mouseClick(page->saveButton(), Qt::LeftButton); }

private slots:
    void initTestCase()
    {
        // No agent: the page must work without one.
        m_settings = std::make_unique<TempSettings>(TempSettings::externalAgent("http://127.0.0.1:9/"));
        loadTranslator();
        // Settings::instance() is first used here, after the TempSettings object exists. Keep that
        // order when adding to this method.
        m_startLanguage = Settings::instance()->startLanguage;
    }

    // QtTest calls this before each test function and again before each row of a data-driven one.
    void init()
    {
        store({ { "language_type", m_startLanguage }, { "glucose_unit", "mg/dL" }, { "date_format", "yyyy-MM-dd" },
            { "time_format", "AP h:mm" }, { "begin_propose", 80.0 }, { "end_propose", 200.0 }, { "hypoglycemia", 70.0 },
            { "hyperglycemia", 240.0 } });
        // A save in mmol/L leaves these mg/dL values behind. Left over from an earlier test, a
        // kept 80 would turn the 79 expected from a bare 4.4 into 80.
        for (const char *key : kTargetKeys)
            Settings::instance()->remove(QLatin1String(key) + QStringLiteral("_mgdl"));
        // Balloons outlive the page that raised them, and the tests compare the whole list of
        // texts, so each test has to start with none.
        qDeleteAll(UIBalloonAlertView::balloons());
    }

    void showsTheStoredSettings()
    {
        store({ { "date_format", "dd-MMM-yyyy" }, { "time_format", "h:mm ap" } });
        SettingView page;
        QCOMPARE(combo(&page, "languageFormatComboBox")->currentIndex(), 0);
        QCOMPARE(combo(&page, "languageFormatComboBox")->currentText(), QString("System Language"));
        QCOMPARE(combo(&page, "dateFormatComboBox")->count(), 6);
        // The index is the position of the stored format in the list. Here "dd-MMM-yyyy" is entry
        // 4; the "yyyy-MM-dd" that init() stores is entry 3, and "MMM-dd-yyyy" is entry 5, the
        // last of the six.
        QCOMPARE(combo(&page, "dateFormatComboBox")->currentIndex(), 4);
        QCOMPARE(combo(&page, "timeFormatComboBox")->currentIndex(), 4);
        QCOMPARE(targets(&page), (QStringList { "80", "200", "70", "240" }));
        // In the unit group, isChecked(true) means that the first radio, mg/dL, is selected, and
        // isChecked(false) that the second, mmol/L, is. The radios themselves are numbered from 1.
        QVERIFY(page.unitGroup()->isChecked(true));
        QCOMPARE(page.findChild<QLabel *>("targetLabel")->text(), QString("Glucose Target Defaults (mg/dL)"));
        QVERIFY(!page.saveButton()->isEnabled());
        QVERIFY(!page.cancelButton()->isEnabled());
        // isHidden() tells whether the label itself was hidden. isVisible() would be false for
        // each child here, as the page is never shown.
        QVERIFY(page.findChild<QLabel *>("debug_label")->isHidden());
        // Three characters are enough for the largest mg/dL value allowed, 600.
        QCOMPARE(edit(&page, 0)->maxLength(), 3);
    }

    void saving_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("balloon");
        // The texts in the fields after Save. A refused value is emptied while the others stay, so
        // the user only has to enter the bad ones again.
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<bool>("saved");
        const QString mandatory = "All values are needed to be entered.";
        const QString mgdlRange = "Glucose value range should be 10 to 600 mg/dL.";
        const QString mmolRange = "Glucose value range should be 0.6 to 33.3 mmol/L.";
        const QString small = "Too small value is entered. Please enter a larger one.";
        QTest::newRow("good mg/dL") << "mg/dL" << QStringList { "90", "180", "60", "250" } << ""
                                    << QStringList { "90", "180", "60", "250" } << true;
        QTest::newRow("good mmol/L") << "mmol/L" << QStringList { "4.4", "11.1", "3.9", "13.3" } << ""
                                     << QStringList { "4.4", "11.1", "3.9", "13.3" } << true;
        // The check for missing values comes first and ends the save: the 5 is below 10 as well,
        // yet it stays in its field and only the message about missing values appears.
        QTest::newRow("one empty") << "mg/dL" << QStringList { "80", "", "5", "240" } << mandatory
                                   << QStringList { "80", "", "5", "240" } << false;
        // Both 5 and 700 lie outside 10 to 600. Both fields are emptied, but the message comes
        // once, not once for each field.
        QTest::newRow("two out of range") << "mg/dL" << QStringList { "5", "200", "70", "700" } << mgdlRange
                                          << QStringList { "", "200", "70", "" } << false;
        QTest::newRow("fraction in mg/dL") << "mg/dL" << QStringList { "8.5", "200", "70", "240" } << mgdlRange
                                           << QStringList { "", "200", "70", "240" } << false;
        // A point alone is not an empty text, so it passes the check for missing values and is
        // then refused by the range check, as it is no number.
        QTest::newRow("lone point in mmol/L") << "mmol/L" << QStringList { ".", "11.1", "3.9", "13.3" } << mmolRange
                                              << QStringList { "", "11.1", "3.9", "13.3" } << false;
        // The end must be greater than the start, not merely equal. Of 100 and 100 the second is
        // emptied and the first stays; the next row shows the same for the low and high limits.
        QTest::newRow("start equals end") << "mg/dL" << QStringList { "100", "100", "70", "240" } << small
                                          << QStringList { "100", "", "70", "240" } << false;
        QTest::newRow("low equals high") << "mg/dL" << QStringList { "80", "200", "240", "240" } << small
                                         << QStringList { "80", "200", "240", "" } << false;
    }
    void saving()
    {
        QFETCH(QString, unit);
        QFETCH(QStringList, typed);
        QFETCH(QString, balloon);
        QFETCH(QStringList, left);
        QFETCH(bool, saved);
        // Only the unit changes here. The targets on disk remain the 80, 200, 70 and 240 of
        // init(), also in the mmol/L rows, and that is what a refused save has to leave behind.
        store({ { "glucose_unit", unit } });
        SettingView page;
        // mmol/L targets are typed as the locale writes decimals; saved with a point.
        const bool mmol = unit == QLatin1String("mmol/L");
        setTargets(&page, mmol ? localDecimal(typed) : typed);
        // setTargets() does not count as typing, so Save is enabled by hand.
        page.setEditButtonsEnabled(true);
        save(&page);
        QCOMPARE(balloonTexts(), balloon.isEmpty() ? QStringList() : QStringList { balloon });
        QCOMPARE(targets(&page), mmol ? localDecimal(left) : left);
        // After a refused save the button stays enabled, because the page still differs from what
        // is stored.
        QCOMPARE(page.saveButton()->isEnabled(), !saved);
        const QStringList before { "80", "200", "70", "240" };
        // A good save stores the typed figures with a decimal point whatever the locale. A refused
        // one must leave all four keys alone, not just those of the emptied fields.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(stored(kTargetKeys[i]), saved ? typed[i] : before[i]);
        QCOMPARE(stored("glucose_unit"), unit);
    }

    void unitSwitchConvertsTheTargets()
    {
        SettingView page;
        QTest::mouseClick(page.unitGroup()->radio(2), Qt::LeftButton);
        // One mmol/L is about 18 mg/dL and one decimal is shown: 80 / 18 = 4.44 gives 4.4, and 240
        // / 18 = 13.33 gives 13.3.
        QCOMPARE(targets(&page), localDecimal(QStringList { "4.4", "11.1", "3.9", "13.3" }));
        QCOMPARE(balloonTexts().size(), 1);
        QVERIFY(balloonTexts().first().startsWith("Please mind that the change of glucose unit"));
        QCOMPARE(UIBalloonAlertView::balloons().first()->durationMs(), 5000);
        QCOMPARE(page.findChild<QLabel *>("targetLabel")->text(), QString("Glucose Target Defaults (mmol/L)"));
        QVERIFY(page.saveButton()->isEnabled());
        // The selected radio again: nothing.
        QTest::mouseClick(page.unitGroup()->radio(2), Qt::LeftButton);
        QCOMPARE(balloonTexts().size(), 1);
        // Back in mg/dL the targets are the ones they were made from.
        QTest::mouseClick(page.unitGroup()->radio(1), Qt::LeftButton);
        QCOMPARE(targets(&page), (QStringList { "80", "200", "70", "240" }));

        // 50 mmol/L is out of range, and the message names mmol/L.
        QTest::mouseClick(page.unitGroup()->radio(2), Qt::LeftButton);
        // The switch has just raised its own balloon again. It is removed so that the next
        // comparison sees only what Save reports.
        qDeleteAll(UIBalloonAlertView::balloons());
        edit(&page, 1)->setText("50");
        save(&page);
        QCOMPARE(balloonTexts(), QStringList { "Glucose value range should be 0.6 to 33.3 mmol/L." });
        // The refused save holds back the unit too. Storing mmol/L while the targets stayed at 80
        // and 200 would leave figures that do not fit their unit.
        QCOMPARE(stored("glucose_unit"), QString("mg/dL"));
    }

    // A mmol/L text stands for more than one mg/dL value (79 and 80 show as
    // 4.4): a target the user did not type keeps its mg/dL value through the
    // unit switch, and Settings.ini keeps it beside the text for new pets.
    void untypedTargetsKeepTheirMgdl_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("kept"); // the mg/dL values beside them, if any
        QTest::addColumn<QString>("typedFirst"); // typed into the first target in mmol/L
        QTest::addColumn<QStringList>("inMmol"); // kept beside the mmol/L texts after a save
        QTest::addColumn<QStringList>("inMgdl"); // shown after switching to mg/dL
        const QStringList defaults { "80", "200", "70", "240" };
        // The defaults as mmol/L texts. Converting back does not always return the same number:
        // 4.4 x 18 = 79.2 gives 79, not 80. The expected values also need a factor slightly above
        // 18, since 13.3 x 18 = 239.4 would round to 239 where the rows without a matching kept
        // value expect 240.
        const QStringList shown { "4.4", "11.1", "3.9", "13.3" };
        QTest::newRow("mg/dL switched") << "mg/dL" << defaults << QStringList() << "" << defaults << defaults;
        QTest::newRow("mmol/L kept with mg/dL") << "mmol/L" << shown << defaults << "" << defaults << defaults;
        // Values whose texts do not lead back by themselves: 62 / 18 = 3.44 shows as 3.4, and 3.4
        // x 18 = 61.2 would give 61. Getting 62 again shows that the kept value was used.
        QTest::newRow("other values") << "mg/dL" << QStringList { "100", "250", "62", "290" } << QStringList() << ""
                                      << QStringList { "100", "250", "62", "290" }
                                      << QStringList { "100", "250", "62", "290" };
        // Typed again as the number shown, the value stays; another number
        // converts as it always did.
        QTest::newRow("typed 4.4") << "mg/dL" << defaults << QStringList() << "4.4" << defaults << defaults;
        QTest::newRow("typed 4.5") << "mg/dL" << defaults << QStringList() << "4.5"
                                   << QStringList { "81", "200", "70", "240" }
                                   << QStringList { "81", "200", "70", "240" };
        // A file without the mg/dL values, or with ones that no longer match:
        // the texts convert as they always did, and are kept from then on.
        QTest::newRow("older file") << "mmol/L" << shown << QStringList() << ""
                                    << QStringList { "79", "200", "70", "240" }
                                    << QStringList { "79", "200", "70", "240" };
        // Each target is judged on its own. A kept 80 would show as 4.4, not 5.0, so 5.0 is
        // converted to 90; a kept 250 would show as 13.9, not 13.3, so 240 replaces it. The 200
        // and 70 still match their texts and stay.
        QTest::newRow("mg/dL no longer matching")
            << "mmol/L" << QStringList { "5.0", "11.1", "3.9", "13.3" } << QStringList { "80", "200", "70", "250" }
            << "" << QStringList { "90", "200", "70", "240" } << QStringList { "90", "200", "70", "240" };
    }
    void untypedTargetsKeepTheirMgdl()
    {
        QFETCH(QString, unit);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, kept);
        QFETCH(QString, typedFirst);
        QFETCH(QStringList, inMmol);
        QFETCH(QStringList, inMgdl);
        store({ { "glucose_unit", unit } });
        for (int i = 0; i < 4; ++i) {
            store({ { kTargetKeys[i], texts[i] } });
            // init() has removed the "_mgdl" keys, so a row with an empty list really runs without
            // them.
            if (!kept.isEmpty())
                store({ { QLatin1String(kTargetKeys[i]) + QStringLiteral("_mgdl"), kept[i] } });
        }
        {
            // This page lives only inside the block. The one built further down therefore has to
            // get its values from the settings, not from anything this page remembered.
            SettingView page;
            // Rows that start in mg/dL are switched here, so that each row saves in mmol/L.
            if (unit == QLatin1String("mg/dL"))
                QTest::mouseClick(page.unitGroup()->radio(2), Qt::LeftButton);
            if (!typedFirst.isEmpty()) {
                edit(&page, 0)->setFocus();
                // Clearing and typing with key events lets the field see an edit by the user,
                // which setText() would not. That difference decides whether the kept mg/dL value
                // still counts.
                edit(&page, 0)->selectAll();
                QTest::keyClick(edit(&page, 0), Qt::Key_Backspace);
                QTest::keyClicks(edit(&page, 0), localDecimal(typedFirst));
            }
            // Rows that neither switch nor type have changed nothing, and their Save button would
            // still be disabled.
            page.setEditButtonsEnabled(true);
            save(&page);
            QVERIFY(!page.saveButton()->isEnabled());
        }
        QCOMPARE(stored("glucose_unit"), QString("mmol/L"));
        QStringList keptAfter;
        for (const char *key : kTargetKeys)
            keptAfter << stored((QByteArray(key) + "_mgdl").constData());
        QCOMPARE(keptAfter, inMmol);
        // What a new pet receives from these settings.
        const QJsonObject newPet = newPetHealthParameters(
            QStringLiteral("1"), QStringLiteral("mmol/L"), Settings::instance()->getSettings());
        QStringList sent;
        for (const char *key : kTargetKeys)
            sent << newPet.value(QLatin1String(key)).toString();
        // The new pet gets the mg/dL values although the unit passed is mmol/L. Had they been made
        // from the text 4.4, the first would be 79 and not the kept 80.
        QCOMPARE(sent, inMmol);

        SettingView page;
        QTest::mouseClick(page.unitGroup()->radio(1), Qt::LeftButton);
        QCOMPARE(targets(&page), inMgdl);
        save(&page);
        QCOMPARE(stored("begin_propose"), inMgdl[0]);
        // In mg/dL the target and the value kept beside it are the same number.
        QCOMPARE(stored("begin_propose_mgdl"), inMgdl[0]);
    }

    // Targets typed in mmol/L keep their figures through saves and unit
    // switches there and back; Settings.ini keeps the figures and the mg/dL
    // values they stand for.
    void typedMmolTargetsSurviveUnitSwitches_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("inMgdl"); // shown in mg/dL, kept beside the figures
        QTest::addColumn<bool>("savedFirst"); // saved once before the switches
        const QStringList reported { "6.6", "11.1", "3.3", "12.1" };
        // Going through whole mg/dL does not lose a decimal: rounding moves a value by at most 0.5
        // / 18, about 0.03 mmol/L, less than half a step of 0.1. So 6.6 x 18 = 118.8 gives 119,
        // and 119 / 18 = 6.61 shows as 6.6 again.
        const QStringList reportedMgdl { "119", "200", "59", "218" };
        QTest::newRow("saved, switched, saved") << reported << reportedMgdl << true;
        QTest::newRow("switched, saved") << reported << reportedMgdl << false;
        // The ends of the allowed range must stay inside it in the other unit: 0.6 becomes 11,
        // above the lower limit of 10, and 33.3 becomes 600, exactly the upper one.
        QTest::newRow("range ends") << QStringList { "0.6", "33.2", "0.7", "33.3" }
                                    << QStringList { "11", "598", "13", "600" } << true;
        // High figures show the factor most clearly: 31.8 x 18 = 572.4 would round to 572, but 573
        // is expected.
        QTest::newRow("upper figures") << QStringList { "19.2", "24.7", "7.1", "31.8" }
                                       << QStringList { "346", "445", "128", "573" } << true;
    }
    void typedMmolTargetsSurviveUnitSwitches()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, inMgdl);
        QFETCH(bool, savedFirst);
        // None of these starting figures appears in the rows, so each target found on disk
        // afterwards must have come from the typing.
        store({ { "glucose_unit", "mmol/L" }, { "begin_propose", "4.0" }, { "end_propose", "8.0" },
            { "hypoglycemia", "2.0" }, { "hyperglycemia", "14.0" } });
        SettingView page;
        for (int i = 0; i < 4; ++i) {
            edit(&page, i)->setFocus();
            edit(&page, i)->selectAll();
            QTest::keyClick(edit(&page, i), Qt::Key_Backspace);
            QTest::keyClicks(edit(&page, i), localDecimal(typed[i]));
        }
        QCOMPARE(targets(&page), localDecimal(typed));
        // Without this first save the typed figures exist only in the page and must survive the
        // switches from there.
        if (savedFirst) {
            save(&page);
            QVERIFY(!page.saveButton()->isEnabled());
        }
        // The second round would show a drift that a single trip there and back could hide.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(page.unitGroup()->radio(1), Qt::LeftButton);
            QCOMPARE(targets(&page), inMgdl);
            QTest::mouseClick(page.unitGroup()->radio(2), Qt::LeftButton);
            QCOMPARE(targets(&page), localDecimal(typed));
        }
        save(&page);
        QVERIFY(!page.saveButton()->isEnabled());
        QCOMPARE(stored("glucose_unit"), QString("mmol/L"));
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(stored(kTargetKeys[i]), typed[i]);
            QCOMPARE(stored((QByteArray(kTargetKeys[i]) + "_mgdl").constData()), inMgdl[i]);
        }
        // Once more after the save, without leaving the page.
        QTest::mouseClick(page.unitGroup()->radio(1), Qt::LeftButton);
        QCOMPARE(targets(&page), inMgdl);
        QTest::mouseClick(page.unitGroup()->radio(2), Qt::LeftButton);
        save(&page);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(stored(kTargetKeys[i]), typed[i]);
    }

    void otherButtonOnTheOtherRadioChangesNothing()
    {
        // The group reports the press although the selection stays; the unit
        // saved must still be the one the targets are in.
        SettingView page;
        QTest::mouseClick(page.unitGroup()->radio(2), Qt::RightButton);
        QVERIFY(page.unitGroup()->isChecked(true));
        QCOMPARE(targets(&page), (QStringList { "80", "200", "70", "240" }));
        QVERIFY(balloonTexts().isEmpty());
        // Nothing has changed, so Save is enabled by hand to see which unit would be written.
        page.setEditButtonsEnabled(true);
        save(&page);
        QCOMPARE(stored("glucose_unit"), QString("mg/dL"));
        QCOMPARE(stored("begin_propose"), QString("80"));

        // Switched for real, saved in the unit they are in.
        QTest::mouseClick(page.unitGroup()->radio(2), Qt::LeftButton);
        // The same in the other direction: the page is in mmol/L and the press on the mg/dL radio
        // must not make it save 4.4 as mg/dL.
        QTest::mouseClick(page.unitGroup()->radio(1), Qt::RightButton);
        save(&page);
        QCOMPARE(stored("glucose_unit"), QString("mmol/L"));
        QCOMPARE(stored("begin_propose"), QString("4.4"));
        QCOMPARE(stored("hyperglycemia"), QString("13.3"));
    }

    void typedExponentIsRemoved()
    {
        store({ { "glucose_unit", "mmol/L" }, { "begin_propose", "4.4" }, { "end_propose", "11.1" },
            { "hypoglycemia", "3.9" }, { "hyperglycemia", "13.3" } });
        SettingView page;
        edit(&page, 0)->setFocus();
        edit(&page, 0)->end(false);
        // Takes the last digit away, leaving a 4 and the decimal sign, so that the field has room
        // for the letter.
        edit(&page, 0)->backspace();
        QTest::keyClicks(edit(&page, 0), "e");
        QVERIFY(!edit(&page, 0)->text().contains('e'));
        // The backspace was a real edit and may have enabled the buttons. They are disabled again
        // so that the next checks show what each key does: a removed "E" is no change, the digit 1
        // is one.
        page.setEditButtonsEnabled(false);
        QTest::keyClicks(edit(&page, 0), "E");
        QVERIFY(!edit(&page, 0)->text().contains('E'));
        QVERIFY(!page.saveButton()->isEnabled());
        QTest::keyClicks(edit(&page, 0), "1");
        QVERIFY(page.saveButton()->isEnabled());
    }

    void pickingALanguageBringsItsDefaults()
    {
        store({ { "glucose_unit", "mmol/L" }, { "begin_propose", "4.4" }, { "end_propose", "11.1" },
            { "hypoglycemia", "3.9" }, { "hyperglycemia", "13.3" } });
        SettingView page;
        pickLanguage(&page, 1);
        QVERIFY(page.unitGroup()->isChecked(true));
        // Figures without a kept mg/dL value go to the nearest whole mg/dL.
        QCOMPARE(targets(&page), (QStringList { "79", "200", "70", "240" }));
        // The unit went from mmol/L to mg/dL here too, but as part of the language's defaults. The
        // notice about a changed unit belongs to a click on the radio.
        QVERIFY(balloonTexts().isEmpty());
        QCOMPARE(combo(&page, "dateFormatComboBox")->currentIndex(), 2);
        QCOMPARE(combo(&page, "timeFormatComboBox")->currentIndex(), 2);
        QCOMPARE(combo(&page, "timeFormatComboBox")->count(), 5);
        pickLanguage(&page, 2);
        // The list of times is rebuilt for the language picked: five entries for the one before,
        // three for Korean.
        QCOMPARE(combo(&page, "timeFormatComboBox")->count(), 3);
        QCOMPARE(combo(&page, "dateFormatComboBox")->currentIndex(), 3);
        QCOMPARE(combo(&page, "timeFormatComboBox")->currentIndex(), 1);
    }

    void koreanHasNoLowerCaseTimes()
    {
        store({ { "language_type", "ko_KR" }, { "time_format", "ap h:mm" } });
        SettingView page;
        QCOMPARE(combo(&page, "languageFormatComboBox")->currentIndex(), 2);
        QCOMPARE(combo(&page, "timeFormatComboBox")->count(), 3);
        // The stored "ap h:mm" is not among the three Korean entries, so the first one is selected
        // instead of none.
        QCOMPARE(combo(&page, "timeFormatComboBox")->currentIndex(), 0);
        QCOMPARE(page.selectedLanguageCode(), QString("ko_KR"));
    }

    void otherStoredLanguageShowsAsSystem()
    {
        store({ { "language_type", "pt_BR" } });
        SettingView page;
        QCOMPARE(combo(&page, "languageFormatComboBox")->currentText(), QString("System Language"));
        // With the system entry selected, the code comes from the system's locale and not from the
        // stored pt_BR.
        QCOMPARE(page.selectedLanguageCode(), QLocale::system().name());
    }

    void newLanguageAsksForARestart_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("closed") << false;
    }
    void newLanguageAsksForARestart()
    {
        QFETCH(bool, ok);
        SettingView page;
        QTest::mouseClick(page.unitGroup()->radio(2), Qt::LeftButton);
        qDeleteAll(UIBalloonAlertView::balloons());
        pickLanguage(&page, 2); // Korean, also back to mg/dL
        // Picking the language has set mg/dL, so mmol/L is chosen again after it. The other order
        // would save the language's unit and not the one the test expects.
        QTest::mouseClick(page.unitGroup()->radio(2), Qt::LeftButton);
        combo(&page, "dateFormatComboBox")->setCurrentIndex(5);

        NotificationCounter shutdowns;
        NotificationCenter::addObserver(&shutdowns, "NOTI_SHUTDOWN_KANORO", "posted()");
        // Has to exist before Save is clicked, as the question comes up and is answered while
        // save() is still running.
        ConfirmationAnswerer answerer(ok);
        save(&page);
        // The counter is a local object, so it is taken off the notification centre before it goes
        // out of scope.
        NotificationCenter::removeObserver(&shutdowns, "NOTI_SHUTDOWN_KANORO");
        QCOMPARE(answerer.question,
            QString("Kanoro will be closed so as \nto be applied with the new settings. \nPlease restart Kanoro."));
        QCOMPARE(shutdowns.count, ok ? 1 : 0);
        QCOMPARE(stored("language_type"), ok ? QString("ko_KR") : m_startLanguage);
        // Closing the question gives up the whole save, not only the language: unit, date format
        // and targets keep their stored values as well.
        QCOMPARE(stored("glucose_unit"), ok ? QString("mmol/L") : QString("mg/dL"));
        QCOMPARE(stored("date_format"), ok ? QString("MMM-dd-yyyy") : QString("yyyy-MM-dd"));
        QCOMPARE(stored("begin_propose"), ok ? QString("4.4") : QString("80"));
        // Either way the page shows what the file holds now.
        QCOMPARE(combo(&page, "languageFormatComboBox")->currentIndex(), ok ? 2 : 0);
        QCOMPARE(targets(&page)[0], ok ? localDecimal("4.4") : QString("80"));
        QVERIFY(!page.saveButton()->isEnabled());
    }

    // Settings.ini and its folder read-only: Save says the settings were not
    // saved and the page stays changed, the program keeps reading what the
    // file holds, and a restart is not asked for a language not kept. Once
    // the file can be written, Save keeps the changes.
    void unwritableFileIsNotShownAsSaved_data()
    {
        QTest::addColumn<bool>("newLanguage");
        QTest::newRow("unit") << false;
        QTest::newRow("unit and language, restart asked") << true;
    }
    void unwritableFileIsNotShownAsSaved()
    {
        QFETCH(bool, newLanguage);
        SettingView page;
        if (newLanguage)
            pickLanguage(&page, 2);
        QTest::mouseClick(page.unitGroup()->radio(2), Qt::LeftButton);
        qDeleteAll(UIBalloonAlertView::balloons());
        const QString file = Settings::configPath() + "/Settings.ini";
        NotificationCounter shutdowns;
        NotificationCenter::addObserver(&shutdowns, "NOTI_SHUTDOWN_KANORO", "posted()");
        {
            // The restriction lasts as long as this object. The end of the block makes the file
            // and folder writable again for the second save.
            RestrictedFiles readOnly({ file, Settings::configPath() }, RestrictedFiles::readOnly());
            std::unique_ptr<ConfirmationAnswerer> answerer;
            if (newLanguage)
                answerer = std::make_unique<ConfirmationAnswerer>(true);
            save(&page);
            // The question comes before the write is tried, so it has been asked even though the
            // save then fails. What must not follow is the shutdown, checked below.
            if (newLanguage)
                QVERIFY(!answerer->question.isEmpty());
        }
        QCOMPARE(balloonTexts(),
            QStringList { QString("The settings could not be saved: %1 cannot be written. Check that the file and its "
                                  "folder may be written to, then save again.")
                              .arg(QDir::toNativeSeparators(file)) });
        QCOMPARE(shutdowns.count, 0);
        QVERIFY(page.saveButton()->isEnabled());
        QVERIFY(page.unitGroup()->isChecked(false));
        QCOMPARE(stored("glucose_unit"), QString("mg/dL"));
        // The running program must go back to the old values too. If it kept mmol/L in memory,
        // other pages would read a unit that the file does not hold.
        QCOMPARE(Settings::instance()->getGlucoseUnit(), QString("mg/dL"));
        QCOMPARE(Settings::instance()->value("language_type").toString(), m_startLanguage);
        {
            // A second page built now gets its values through Settings and must show the old ones,
            // while the first still holds the unsaved changes.
            SettingView another;
            QVERIFY(another.unitGroup()->isChecked(true));
            QCOMPARE(targets(&another), (QStringList { "80", "200", "70", "240" }));
        }

        // Its message, no longer true, goes as this save stores.
        ConfirmationAnswerer answerer(true);
        // The same page is saved again without touching a field, so the failed attempt must have
        // left its changes in place.
        save(&page);
        NotificationCenter::removeObserver(&shutdowns, "NOTI_SHUTDOWN_KANORO");
        QCOMPARE(balloonTexts(), QStringList());
        QCOMPARE(stored("glucose_unit"), QString("mmol/L"));
        QCOMPARE(Settings::instance()->getGlucoseUnit(), QString("mmol/L"));
        QCOMPARE(shutdowns.count, newLanguage ? 1 : 0);
        QVERIFY(!page.saveButton()->isEnabled());
    }

    void cancelRestoresTheStoredSettings()
    {
        SettingView page;
        edit(&page, 0)->setText("95");
        combo(&page, "dateFormatComboBox")->setCurrentIndex(0);
        QVERIFY(page.cancelButton()->isEnabled());
        QTest::mouseClick(page.cancelButton(), Qt::LeftButton);
        QCOMPARE(targets(&page)[0], QString("80"));
        // Entry 3 is the "yyyy-MM-dd" stored by init(). Cancel has to bring back the lists as well
        // as the targets.
        QCOMPARE(combo(&page, "dateFormatComboBox")->currentIndex(), 3);
        QVERIFY(!page.saveButton()->isEnabled());
        QVERIFY(!page.cancelButton()->isEnabled());
    }

    void tooltip()
    {
        SettingView page;
        QTest::mouseClick(page.tooltipButton(), Qt::LeftButton);
        QCOMPARE(balloonTexts(),
            QStringList { "\"Glucose Target Defaults\" are set as the initial \"Glucose Target\" for new users." });
        QCOMPARE(UIBalloonAlertView::balloons().first()->durationMs(), 5000);
    }
};

// Creates the QApplication that the widgets need and runs the private slots. The moc output is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(tst_SettingView)
#include "tst_settingview.moc"
