// The reading edit dialog against the real agent, offscreen: what it loads,
// what each save sends and stores, and how failures keep it open.
#include "InterfaceLanguage.h"
#include "LocaleText.h"
#include "LockHolder.h"
#include "ManualEntryFixture.h"
#include "manualentry/InsulinRowList.h"
#include "manualentry/ManualinputDialog.h"
#include "uikit/UIButton.h"
#include "uikit/UiCalendarOnlyButton.h"
#include "uikit/UiGlucoseEdit.h"
#include "uikit/UiRadio3Group.h"
#include "uikit/UiRadioButton.h"
#include "uikit/UiSpinbox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>

// Takes readings through the whole edit: a test stores one, opens the dialog on the agent's own
// listing of it, works the widgets and presses save or delete. It then checks the commands the
// proxy recorded, the notification posted and the reading as stored. One fixture with one pet
// serves all tests, so stored readings pile up and tests use times of their own. settle() has to
// come between a press that sends something and the checks on its outcome. Dialogs are held in a
// QPointer, so isNull() tells that a dialog has closed and been destroyed.
class TestManualinputDialog : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before the tests and cleanup after each test, and after each
    // row of a test with data.
    void initTestCase();
    void cleanup();
    void meterReadingChangesOnlyItsNotes();
    void memoOnlySaveKeepsTheTime_data();
    void memoOnlySaveKeepsTheTime();
    void movedReadingLandsInTheNewSlot();
    void timeTheClockSkipsIsNotSaved();
    void emptyHourIsRefused();
    void memoThatLooksLikeMarkupStaysText();
    void memoLimits();
    void failedSaveKeepsTheDialog_data();
    void failedSaveKeepsTheDialog();
    void deleteAsksFirst();
    void failedDeleteKeepsTheDialog();
    void deleteWhileAViewerHasTheDatabaseOpen_data();
    void deleteWhileAViewerHasTheDatabaseOpen();
    void insulinRowsAndChecks();
    void mmolValueShownInTheLocale_data();
    void mmolValueShownInTheLocale();

private:
    // Stores a reading and returns it as the agent lists it.
    QJsonObject storeReading(const QString &time, const QJsonObject &extra = QJsonObject());
    QJsonObject storedByIdx(const QString &idx);
    ManualinputDialog *open(const QJsonObject &reading);
    // Finds a widget by its object name and type. The result is null if either does not match, and
    // callers use it unchecked, so a renamed widget has to be renamed here too.
    template <typename T> T *child(QWidget *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }
    void snapshot(QWidget *w, const QString &name)
    {
        w->grab().save(
            TestPaths::artifactDir() + QStringLiteral("/manualinputdialog_") + name + QStringLiteral(".png"));
    }

    ManualEntryFixture f;
    // Counts on through the rows of failedSaveKeepsTheDialog, so that each row stores its reading
    // on a day of its own.
    int m_day = 0;
};

void TestManualinputDialog::initTestCase()
{
    QVERIFY(f.start());
    // These three names fill the insulin box of the dialog; the tests count them and pick from
    // them.
    f.setInsulins(f.pet, QStringLiteral("Lantus|Caninsulin|Vetsulin"));
}

void TestManualinputDialog::cleanup()
{
    // The real agent and its address come back first, so that requests still under way during the
    // settling below meet a working agent.
    f.proxy.replyOverride = nullptr;
    f.agentDown(false);
    // Some tests end with their dialog still open. It is closed here, so that the next test does
    // not find it among the top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<UIDialog *>(w))
            w->close();
    }
    f.settle();
    f.clearBalloons();
    // Cleared last, after settling, or a late request would be counted in the next test.
    f.proxy.commands.clear();
}

// Returns the agent's own listing of the reading, with the idx and time_slot it gave, because that
// is what the dialog is opened on. If the agent refuses the reading the result is empty, which
// callers check at once.
QJsonObject TestManualinputDialog::storeReading(const QString &time, const QJsonObject &extra)
{
    const QJsonObject r = seed::reading(f.pet, QStringLiteral("120"), time, extra);
    // A reading without "manual", or with "Y", goes in as one typed by hand; with "N" it takes the
    // upload path.
    const QJsonObject reply = extra.value("manual").toString() == QLatin1String("Y") || !extra.contains("manual")
        ? f.agent.command(QStringLiteral("addGlucose"), r)
        : seed::upload(f.agent, QJsonArray { r });
    if (!AgentProcess::code(reply).isEmpty())
        return QJsonObject();
    // Finds the new reading by its exact time text, so two readings of one test run must not share
    // a time.
    for (const QJsonObject &o : f.stored()) {
        if (o.value("time").toString() == time)
            return o;
    }
    return QJsonObject();
}

// Asks the agent for a new listing, in mg/dL, on each call. An empty object means that the reading
// is gone, which the delete tests rely on. It talks to the agent directly, so it works while the
// application's address points nowhere.
QJsonObject TestManualinputDialog::storedByIdx(const QString &idx)
{
    for (const QJsonObject &o : f.stored()) {
        if (o.value("idx").toString() == idx)
            return o;
    }
    return QJsonObject();
}

// Returns only after the dialog has settled, so that what it loads on opening, the insulin names
// among it, is there before a test touches the widgets.
ManualinputDialog *TestManualinputDialog::open(const QJsonObject &reading)
{
    auto *dialog = new ManualinputDialog(reading, nullptr);
    dialog->show();
    f.settle();
    return dialog;
}

void TestManualinputDialog::meterReadingChangesOnlyItsNotes()
{
    // "N" makes it a meter reading: value, date and time are locked and there is no delete button,
    // but notes and choices can be changed.
    const QJsonObject reading = storeReading(QStringLiteral("2024-03-05T06:10:00+01:00"), { { "manual", "N" } });
    QVERIFY(!reading.isEmpty());
    QPointer<ManualinputDialog> dialog = open(reading);
    NotificationRecorder done(QStringLiteral("NOTI_MANUAL_INPUT_COMPLETE"));

    QVERIFY(!child<QDateEdit>(dialog, "dateEdit")->isEnabled());
    QVERIFY(!dialog->calendarButtonWidget()->isEnabled());
    QVERIFY(!child<UiGlucoseEdit>(dialog, "glucoseValueLineEdit")->isEnabled());
    QVERIFY(dialog->hourSpinboxWidget()->edit()->isReadOnly());
    QVERIFY(dialog->deleteButtonWidget()->isHidden());
    // Nothing has changed yet, so there is nothing to save.
    QVERIFY(!dialog->saveButtonWidget()->isEnabled());
    QCOMPARE(child<QComboBox>(dialog, "insulinComboBox")->count(), 3);
    snapshot(dialog, QStringLiteral("meter"));

    // No glucose check runs for a meter reading, even with the field empty.
    child<UiGlucoseEdit>(dialog, "glucoseValueLineEdit")->clear();
    child<QTextEdit>(dialog, "memoTextEdit")->setPlainText(QStringLiteral("after the walk"));
    dialog->mealAmountRadioWidget()->setChecked(2);
    f.click(dialog->saveButtonWidget());
    f.settle();
    const QList<QJsonObject> sets = f.sent(QStringLiteral("setGlucose"));
    QCOMPARE(sets.size(), 1);
    // The smallest request, 12 keys: neither the glucose pair nor the time pair goes along, so the
    // agent has nothing to overwrite the measured value with.
    QCOMPARE(sets[0].size(), 12);
    QVERIFY(!sets[0].contains("glucose_data") && !sets[0].contains("time") && !sets[0].contains("dDate"));
    QVERIFY(dialog.isNull());
    // Posted once, with false because the reading kept its time; movedReadingLandsInTheNewSlot
    // expects true.
    QCOMPARE(done.posts, QList<bool> { false });
    const QJsonObject after = storedByIdx(reading.value("idx").toString());
    QCOMPARE(after.value("memo").toString(), QStringLiteral("after the walk"));
    QCOMPARE(after.value("meal").toString(), QStringLiteral("normal"));
    QCOMPARE(after.value("time").toString(), reading.value("time").toString());
    QCOMPARE(after.value("glucose_data").toString(), QStringLiteral("120"));
}

void TestManualinputDialog::memoOnlySaveKeepsTheTime_data()
{
    QTest::addColumn<QString>("time");
    QTest::newRow("local offset") << "2024-03-06T07:05:00+01:00";
    // The spin boxes hold hour and minute only. If an unchanged time were written anew, the 42
    // seconds would be lost.
    QTest::newRow("seconds") << "2024-03-06T08:15:42+01:00";
    // Entered where the clock was nine hours ahead: date and clock time as written.
    QTest::newRow("other offset, other day") << "2024-03-07T02:30:00+09:00";
}

void TestManualinputDialog::memoOnlySaveKeepsTheTime()
{
    QFETCH(QString, time);
    const QJsonObject reading = storeReading(time);
    QVERIFY(!reading.isEmpty());
    QPointer<ManualinputDialog> dialog = open(reading);
    // A time read with an offset keeps its written date and clock time. For the last row that is 7
    // March 02:30, although Berlin had 18:30 on 6 March.
    const QDateTime written = QDateTime::fromString(time, Qt::ISODate);
    QCOMPARE(child<QDateEdit>(dialog, "dateEdit")->date(), written.date());
    QCOMPARE(dialog->calendarButtonWidget()->date(), written.date());
    QCOMPARE(dialog->hourSpinboxWidget()->valueText().toInt(), written.time().hour());
    QCOMPARE(dialog->minuteSpinboxWidget()->valueText().toInt(), written.time().minute());
    QVERIFY(!dialog->deleteButtonWidget()->isHidden());

    NotificationRecorder done(QStringLiteral("NOTI_MANUAL_INPUT_COMPLETE"));
    child<QTextEdit>(dialog, "memoTextEdit")->setPlainText(QStringLiteral("memo only"));
    f.click(dialog->saveButtonWidget());
    f.settle();
    const QList<QJsonObject> sets = f.sent(QStringLiteral("setGlucose"));
    QCOMPARE(sets.size(), 1);
    // 12 keys and the glucose pair: a reading entered by hand sends its value along even if only
    // the memo changed, but the time pair just when the time was moved.
    QCOMPARE(sets[0].size(), 14);
    QVERIFY(!sets[0].contains("time") && !sets[0].contains("dDate"));
    QVERIFY(dialog.isNull());
    QCOMPARE(done.posts, QList<bool> { false });
    const QJsonObject after = storedByIdx(reading.value("idx").toString());
    QCOMPARE(after.value("time").toString(), reading.value("time").toString());
    // The instant has to stay as well as the text, or the reading would sort in another place.
    QCOMPARE(after.value("dDate").toString(), reading.value("dDate").toString());
    QCOMPARE(after.value("memo").toString(), QStringLiteral("memo only"));
}

// 02:30 on 31 March does not exist in Berlin: the dialog says so, sends
// nothing and stays open, instead of closing as if the move was saved.
// An hour field emptied by the user is said, not stored as 00.
void TestManualinputDialog::emptyHourIsRefused()
{
    const QJsonObject reading = storeReading(QStringLiteral("2024-04-02T09:15:00+02:00"));
    QVERIFY(!reading.isEmpty());
    QPointer<ManualinputDialog> dialog = open(reading);
    // Emptied as a user would do it, past the number that setValue would put there.
    dialog->hourSpinboxWidget()->edit()->clear();
    f.click(dialog->saveButtonWidget());
    f.settle();
    QVERIFY(f.sent(QStringLiteral("setGlucose")).isEmpty());
    QVERIFY(!dialog.isNull());
    QCOMPARE(f.lastBalloon(), QStringLiteral("Please enter the hour and the minute of the reading."));
    // The whole object is compared, so a change to any listed key would show.
    QCOMPARE(storedByIdx(reading.value("idx").toString()), reading);
}

void TestManualinputDialog::timeTheClockSkipsIsNotSaved()
{
    // 02:30 exists on 30 March. Only the new date below makes it a time that the clock skips,
    // without a touch on the hour or the minute.
    const QJsonObject reading = storeReading(QStringLiteral("2024-03-30T02:30:00+01:00"));
    QVERIFY(!reading.isEmpty());
    QPointer<ManualinputDialog> dialog = open(reading);
    NotificationRecorder done(QStringLiteral("NOTI_MANUAL_INPUT_COMPLETE"));
    child<QDateEdit>(dialog, "dateEdit")->setDate(QDate(2024, 3, 31));
    QCOMPARE(dialog->calendarButtonWidget()->date(), QDate(2024, 3, 31));
    // The value is changed too, so that the later save shows whether the refusal lost what was
    // typed.
    child<UiGlucoseEdit>(dialog, "glucoseValueLineEdit")->setText(QStringLiteral("135"));
    f.click(dialog->saveButtonWidget());
    f.settle();
    QVERIFY(f.sent(QStringLiteral("setGlucose")).isEmpty());
    QVERIFY(!dialog.isNull());
    QCOMPARE(f.lastBalloon(),
        QStringLiteral("This time does not exist on that day: the clock skips it when summer time starts. Please "
                       "choose another time."));
    QVERIFY(done.posts.isEmpty());
    QCOMPARE(storedByIdx(reading.value("idx").toString()), reading);

    // An hour later the clock runs again.
    dialog->hourSpinboxWidget()->setValue(3);
    f.click(dialog->saveButtonWidget());
    f.settle();
    QCOMPARE(f.sent(QStringLiteral("setGlucose")).size(), 1);
    QVERIFY(dialog.isNull());
    const QJsonObject after = storedByIdx(reading.value("idx").toString());
    // Only the hour was changed after the refusal: the minute stays 30, and the offset is that of
    // summer time.
    QCOMPARE(after.value("time").toString(), QStringLiteral("2024-03-31T03:30:00+02:00"));
    QCOMPARE(after.value("glucose_data").toString(), QStringLiteral("135"));
}

void TestManualinputDialog::movedReadingLandsInTheNewSlot()
{
    const QJsonObject reading = storeReading(QStringLiteral("2024-03-08T07:00:00+01:00"));
    QVERIFY(!reading.isEmpty());
    QPointer<ManualinputDialog> dialog = open(reading);
    NotificationRecorder done(QStringLiteral("NOTI_MANUAL_INPUT_COMPLETE"));
    dialog->hourSpinboxWidget()->setValue(21);
    dialog->minuteSpinboxWidget()->setValue(45);
    child<QDateEdit>(dialog, "dateEdit")->setDate(QDate(2024, 3, 9));
    QCOMPARE(dialog->calendarButtonWidget()->date(), QDate(2024, 3, 9));
    f.click(dialog->saveButtonWidget());
    f.settle();
    const QList<QJsonObject> sets = f.sent(QStringLiteral("setGlucose"));
    QCOMPARE(sets.size(), 1);
    // Value and time both go out, 12 + 2 + 2 keys.
    QCOMPARE(sets[0].size(), 16);
    // Built in the local zone, which the fixture has pinned to Berlin, so it is the same instant
    // as the text with +01:00.
    const QDateTime moved(QDate(2024, 3, 9), QTime(21, 45));
    QCOMPARE(sets[0].value("time").toString(), QStringLiteral("2024-03-09T21:45:00+01:00"));
    // The instant belongs to the new time, not the loaded one.
    QCOMPARE(sets[0].value("dDate").toString(), QString::number(moved.toMSecsSinceEpoch()));
    QVERIFY(dialog.isNull());
    // True, unlike after a save that leaves the time alone.
    QCOMPARE(done.posts, QList<bool> { true });
    const QJsonObject after = storedByIdx(reading.value("idx").toString());
    QCOMPARE(after.value("time").toString(), QStringLiteral("2024-03-09T21:45:00+01:00"));
    QCOMPARE(after.value("dDate").toString(), QString::number(moved.toMSecsSinceEpoch()));
    // The slot before and the slot after are both read from the agent's listing: 07:00 and 21:45
    // fall into different ones, so moving a reading must also move its slot.
    QCOMPARE(reading.value("time_slot").toString(), QStringLiteral("bb"));
    QCOMPARE(after.value("time_slot").toString(), QStringLiteral("nt"));
}

void TestManualinputDialog::memoThatLooksLikeMarkupStaysText()
{
    const QString memo = QStringLiteral("<b>ate</b> & <i>slept</i>");
    const QJsonObject reading = storeReading(QStringLiteral("2024-03-10T07:00:00+01:00"), { { "memo", memo } });
    QVERIFY(!reading.isEmpty());
    QPointer<ManualinputDialog> dialog = open(reading);
    QCOMPARE(child<QTextEdit>(dialog, "memoTextEdit")->toPlainText(), memo);
    // Changes something other than the memo, so that the memo makes the round trip untouched and
    // any escaping or stripping of its tags would show in the store.
    f.click(dialog->exerciseRadioWidget()->radio(3));
    f.click(dialog->saveButtonWidget());
    f.settle();
    QVERIFY(dialog.isNull());
    const QJsonObject after = storedByIdx(reading.value("idx").toString());
    QCOMPARE(after.value("memo").toString(), memo);
    QCOMPARE(after.value("exercise").toString(), QStringLiteral("good"));
}

void TestManualinputDialog::memoLimits()
{
    // A longer memo (as an import may store) survives a save of something else.
    const QString longMemo = QString(800, QLatin1Char('m'));
    const QJsonObject reading = storeReading(QStringLiteral("2024-03-15T07:00:00+01:00"), { { "memo", longMemo } });
    QVERIFY(!reading.isEmpty());
    QPointer<ManualinputDialog> dialog = open(reading);
    auto *memo = child<QTextEdit>(dialog, "memoTextEdit");
    QCOMPARE(memo->toPlainText(), longMemo);
    f.click(dialog->mealAmountRadioWidget()->radio(3));
    f.click(dialog->saveButtonWidget());
    f.settle();
    QVERIFY(dialog.isNull());
    QCOMPARE(storedByIdx(reading.value("idx").toString()).value("memo").toString(), longMemo);
    QCOMPARE(storedByIdx(reading.value("idx").toString()).value("meal").toString(), QStringLiteral("good"));

    // A typed memo stops at 500 characters.
    const QJsonObject plain = storeReading(QStringLiteral("2024-03-15T09:00:00+01:00"));
    dialog = open(plain);
    memo = child<QTextEdit>(dialog, "memoTextEdit");
    // setPlainText stands for typing or pasting here, since it changes the text after loading. The
    // first 500 of the 600 characters stay, and the cursor has to end behind them, not jump to the
    // start.
    memo->setPlainText(QString(600, QLatin1Char('x')));
    QCOMPARE(memo->toPlainText().size(), 500);
    QCOMPARE(memo->textCursor().position(), 500);
    dialog->close();
}

void TestManualinputDialog::failedSaveKeepsTheDialog_data()
{
    QTest::addColumn<QByteArray>("answer"); // empty: the agent is unreachable
    QTest::addColumn<QStringList>("balloons");
    // The only row with two balloons: the missing answer is reported first, then what it means for
    // the reading. The order counts in the comparison.
    QTest::newRow("agent down") << QByteArray()
                                << QStringList { "No response from server.",
                                       "The glucose data was not saved. Please try again." };
    // A code the dialog knows has its own text and an unknown one gets the general text. A reply
    // without "return" is treated as no response, although something did answer.
    QTest::newRow("sgl60") << QByteArray(R"({"return":{"code":"sgl60"}})")
                           << QStringList { "Failed to modify glucose data." };
    QTest::newRow("unknown code") << QByteArray(R"({"return":{"code":"zz99"}})")
                                  << QStringList { "The glucose data was not saved." };
    QTest::newRow("no return") << QByteArray(R"({"glucose":{}})") << QStringList { "No response from server." };
}

void TestManualinputDialog::failedSaveKeepsTheDialog()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, balloons);
    // The counter is padded to two digits, so the rows use 2024-04-01, 2024-04-02 and so on. April
    // has the +02:00 offset in Berlin.
    const QJsonObject reading
        = storeReading(QStringLiteral("2024-04-%1T07:00:00+02:00").arg(++m_day, 2, 10, QLatin1Char('0')));
    QVERIFY(!reading.isEmpty());
    QPointer<ManualinputDialog> dialog = open(reading);
    NotificationRecorder done(QStringLiteral("NOTI_MANUAL_INPUT_COMPLETE"));
    child<UiGlucoseEdit>(dialog, "glucoseValueLineEdit")->setText(QStringLiteral("140"));
    child<QTextEdit>(dialog, "memoTextEdit")->setPlainText(QStringLiteral("typed"));
    if (answer.isEmpty())
        f.agentDown(true);
    else
        f.proxy.replyOverride = [answer](const QJsonObject &c) {
            // Only the save gets the prepared answer. Empty bytes let the real agent answer the
            // other commands.
            return c.value("cmd").toString() == QLatin1String("setGlucose") ? answer : QByteArray();
        };
    // Balloons from the opening would spoil the exact list compared below.
    f.clearBalloons();
    f.click(dialog->saveButtonWidget());
    // Waits for the first balloon, as a failure may take a while; the settling after it lets a
    // second one arrive.
    QTRY_VERIFY(!f.lastBalloon().isEmpty());
    f.settle();
    QVERIFY(!dialog.isNull());
    QCOMPARE(f.balloonTexts(), balloons);
    QVERIFY(done.posts.isEmpty());
    // The form must still count as changed, with the save button on, or the user could not try
    // again with the typed values.
    QVERIFY(dialog->isModified());
    QVERIFY(dialog->saveButtonWidget()->isEnabled());
    QCOMPARE(child<UiGlucoseEdit>(dialog, "glucoseValueLineEdit")->text(), QStringLiteral("140"));
    QCOMPARE(child<QTextEdit>(dialog, "memoTextEdit")->toPlainText(), QStringLiteral("typed"));
    // Read straight from the agent, which kept running: the failed save left 120 in place.
    QCOMPARE(storedByIdx(reading.value("idx").toString()).value("glucose_data").toString(), QStringLiteral("120"));

    // Once the agent answers again, the same form saves.
    f.agentDown(false);
    f.proxy.replyOverride = nullptr;
    f.click(dialog->saveButtonWidget());
    f.settle();
    QVERIFY(dialog.isNull());
    QCOMPARE(storedByIdx(reading.value("idx").toString()).value("glucose_data").toString(), QStringLiteral("140"));
}

void TestManualinputDialog::deleteAsksFirst()
{
    const QJsonObject reading = storeReading(QStringLiteral("2024-03-12T07:00:00+01:00"));
    QVERIFY(!reading.isEmpty());
    QPointer<ManualinputDialog> dialog = open(reading);
    NotificationRecorder done(QStringLiteral("NOTI_MANUAL_INPUT_COMPLETE"));

    // Cancel: nothing is sent and the dialog stays.
    bool asked = false;
    // The answer has to be lined up before the click. The question runs its own event loop, so the
    // click returns only once it is answered.
    f.answerNextQuestion(false, &asked);
    f.click(dialog->deleteButtonWidget());
    // Without this check the test would pass even if no question had come up.
    QVERIFY(asked);
    f.settle();
    QVERIFY(f.sent(QStringLiteral("delGlucose")).isEmpty());
    QVERIFY(!dialog.isNull());
    QVERIFY(!storedByIdx(reading.value("idx").toString()).isEmpty());

    // OK: the question closes before the reading goes.
    bool questionOpenWhenSent = true;
    f.proxy.replyOverride = [&](const QJsonObject &c) {
        // Looks for the question at the moment the delete command reaches the proxy. The empty
        // reply then passes the command on to the agent.
        if (c.value("cmd").toString() == QLatin1String("delGlucose"))
            questionOpenWhenSent = f.visibleQuestion() != nullptr;
        return QByteArray();
    };
    f.answerNextQuestion(true);
    f.click(dialog->deleteButtonWidget());
    f.settle();
    QCOMPARE(f.sent(QStringLiteral("delGlucose")).size(), 1);
    QVERIFY(!questionOpenWhenSent);
    QVERIFY(dialog.isNull());
    QCOMPARE(done.posts, QList<bool> { false });
    QVERIFY(storedByIdx(reading.value("idx").toString()).isEmpty());
}

void TestManualinputDialog::failedDeleteKeepsTheDialog()
{
    QJsonObject reading = storeReading(QStringLiteral("2024-03-13T07:00:00+01:00"));
    QVERIFY(!reading.isEmpty());
    QPointer<ManualinputDialog> dialog = open(reading);
    NotificationRecorder done(QStringLiteral("NOTI_MANUAL_INPUT_COMPLETE"));
    // Gone behind the dialog's back: the agent refuses, the dialog says why
    // and closes, and the pages behind load again.
    QCOMPARE(AgentProcess::code(f.agent.command(QStringLiteral("delGlucose"), { { "idx", reading.value("idx") } })),
        QString());
    f.answerNextQuestion(true);
    f.clearBalloons();
    f.click(dialog->deleteButtonWidget());
    f.settle();
    QVERIFY(dialog.isNull());
    QCOMPARE(f.lastBalloon(), QStringLiteral("Failed to delete glucose data.\nAnother user has deleted this reading."));
    QCOMPARE(done.posts, QList<bool> { false });

    // The recorder lives on through the second half, where no post is expected.
    done.posts.clear();
    reading = storeReading(QStringLiteral("2024-03-13T07:30:00+01:00"));
    dialog = open(reading);
    f.agentDown(true);
    f.clearBalloons();
    f.answerNextQuestion(true);
    f.click(dialog->deleteButtonWidget());
    // Waits, because the failed connection is reported only after the click has returned.
    QTRY_COMPARE(f.lastBalloon(), QStringLiteral("No response from server."));
    f.settle();
    // In contrast to the refusal above, the reading still exists here, so the dialog stays for
    // another try and the pages behind have no reason to load again.
    QVERIFY(!dialog.isNull());
    QVERIFY(done.posts.isEmpty());
}

void TestManualinputDialog::deleteWhileAViewerHasTheDatabaseOpen_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("en_US") << "en_US"
                           << "Another program has the Kanoro database open, so nothing was deleted. Close that "
                              "program (a database viewer, say) or wait a moment, and delete again.";
    QTest::newRow("ko_KR") << "ko_KR"
                           << QString::fromUtf8("다른 프로그램이 Kanoro 데이터베이스를 열고 있어 아무것도 삭제되지 "
                                                "않았습니다. 그 프로그램(데이터베이스 뷰어 등)을 닫거나 잠시 기다린 "
                                                "후 다시 삭제하세요.");
}

// Another program, a viewer, keeps the database open past the agent's wait:
// the delete says that nothing was deleted and why, and the dialog stays.
// Once the viewer is closed the same press deletes.
void TestManualinputDialog::deleteWhileAViewerHasTheDatabaseOpen()
{
    QFETCH(QString, language);
    QFETCH(QString, message);
    // The language is chosen before the dialog is built and stays in this local object to the end
    // of the test.
    const Language shown(language);
    QVERIFY(shown.loaded());
    // Both rows use the same time. That works because each row ends by deleting its reading.
    const QJsonObject reading = storeReading(QStringLiteral("2024-03-13T08:00:00+01:00"));
    QVERIFY(!reading.isEmpty());
    QPointer<ManualinputDialog> dialog = open(reading);
    LockHolder viewer;
    // Has to be in place before the delete is sent. It holds the database for reading only, so the
    // listing further down still works while the delete cannot go through.
    QVERIFY(viewer.holdReading(f.agent.dbPath()));
    f.answerNextQuestion(true);
    f.clearBalloons();
    f.click(dialog->deleteButtonWidget());
    // The agent waits for the database before it gives up, so the limit is well above Qt Test's
    // usual five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(f.lastBalloon(), message, 20000);
    f.settle();
    QVERIFY(!dialog.isNull());
    QCOMPARE(storedByIdx(reading.value("idx").toString()).value("idx"), reading.value("idx"));

    viewer.release();
    // The first question is used up; each delete asks again and needs its own answer.
    f.answerNextQuestion(true);
    f.click(dialog->deleteButtonWidget());
    f.settle();
    QVERIFY(dialog.isNull());
    QVERIFY(storedByIdx(reading.value("idx").toString()).isEmpty());
}

void TestManualinputDialog::insulinRowsAndChecks()
{
    // 22 characters, longer than the 15 a row shows, and not among the names set up in
    // initTestCase: a row must show a stored name even if it is no longer offered.
    const QString longName = QStringLiteral("Humalog Mix 25 KwikPen");
    const QJsonObject reading = storeReading(QStringLiteral("2024-03-14T07:00:00+01:00"),
        { { "insulin_type", QStringLiteral("Lantus|") + longName }, { "insulin_amount", "2|1.5" } });
    QVERIFY(!reading.isEmpty());
    QPointer<ManualinputDialog> dialog = open(reading);
    InsulinRowList *rows = dialog->insulinRows();
    QCOMPARE(rows->insulinStringList, (QStringList { "Lantus", longName }));
    // The label is cut, but insulinStringList and the tool tip keep the full name, and the full
    // name is what gets saved.
    QCOMPARE(rows->insulinLabelList[1]->text(), longName.left(15) + QStringLiteral("..."));
    QCOMPARE(rows->insulinLabelList[1]->toolTip(), longName);
    // Amounts are stored with a point and shown as the locale writes them, so the expected texts
    // are converted as well.
    QCOMPARE(rows->amounts(), localDecimal(QStringList { "2", "1.5" }));
    snapshot(dialog, QStringLiteral("manual"));

    // Adding one already listed does nothing; another gets an empty row.
    auto *combo = child<QComboBox>(dialog, "insulinComboBox");
    combo->setCurrentText(QStringLiteral("Lantus"));
    f.click(dialog->addInsulinButtonWidget());
    QCOMPARE(rows->count(), 2);
    combo->setCurrentText(QStringLiteral("Vetsulin"));
    f.click(dialog->addInsulinButtonWidget());
    QCOMPARE(rows->count(), 3);

    // An empty amount blocks the save before anything else.
    child<UiGlucoseEdit>(dialog, "glucoseValueLineEdit")->setText(QStringLiteral("700"));
    f.click(dialog->mealAmountRadioWidget()->radio(1));
    f.clearBalloons();
    f.click(dialog->saveButtonWidget());
    // No settling is needed, since these checks answer within the click and send nothing.
    QCOMPARE(f.lastBalloon(), QStringLiteral("Enter insulin amount."));
    // Row 2 is the one just added. The comma is accepted and stored as a point, "0.5" below.
    rows->insulinLineList[2]->setText(QStringLiteral("0,5"));
    f.clearBalloons();
    f.click(dialog->saveButtonWidget());
    QCOMPARE(f.lastBalloon(), QStringLiteral("Glucose value range should be 10 to 600 mg/dL."));
    child<UiGlucoseEdit>(dialog, "glucoseValueLineEdit")->setText(QStringLiteral(""));
    f.clearBalloons();
    f.click(dialog->saveButtonWidget());
    QCOMPARE(f.lastBalloon(), QStringLiteral("Please enter name Glucose value."));
    QVERIFY(f.sent(QStringLiteral("setGlucose")).isEmpty());

    // Deleting the first row, then saving, stores the rest in order.
    QTest::mouseClick(rows->deleteButtonList[0], Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(rows->count(), 2);
    child<UiGlucoseEdit>(dialog, "glucoseValueLineEdit")->setText(QStringLiteral("99"));
    f.click(dialog->saveButtonWidget());
    f.settle();
    QVERIFY(dialog.isNull());
    const QJsonObject after = storedByIdx(reading.value("idx").toString());
    // Names and amounts are two separate texts split by "|", matched by position: the long name
    // with 1.5, Vetsulin with 0.5. An order that differs would give a dose to the wrong insulin.
    QCOMPARE(after.value("insulin_type").toString(), longName + QStringLiteral("|Vetsulin"));
    QCOMPARE(after.value("insulin_amount").toString(), QStringLiteral("1.5|0.5"));
    QCOMPARE(after.value("meal").toString(), QStringLiteral("bad"));
    QCOMPARE(after.value("glucose_data").toString(), QStringLiteral("99"));
}

void TestManualinputDialog::mmolValueShownInTheLocale_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("mgdl");
    QTest::addColumn<QString>("shown");
    // 6.7 and 4.4 read back as 121 and 79: the stored value must not move.
    QTest::newRow("120") << "2024-03-20T07:00:00+01:00"
                         << "120"
                         << "6.7";
    QTest::newRow("80") << "2024-03-20T08:00:00+01:00"
                        << "80"
                        << "4.4";
}

// A mmol/L value shows as the locale writes decimals and, saved with only the
// memo changed, leaves the stored mg/dL value as it was.
void TestManualinputDialog::mmolValueShownInTheLocale()
{
    QFETCH(QString, time);
    QFETCH(QString, mgdl);
    QFETCH(QString, shown);
    // Stored while the unit is still mg/dL, so 120 goes in as it is; the unit changes only
    // afterwards.
    QVERIFY(!storeReading(time, { { "glucose_data", mgdl } }).isEmpty());
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mmol/L"));
    // Runs however the test ends, even when a failed check returns early, so later tests do not
    // start in mmol/L.
    const auto back = qScopeGuard([] { Settings::instance()->setValue(QStringLiteral("glucose_unit"), "mg/dL"); });
    QJsonObject reading;
    // Listed again in the new unit, as the object from storeReading holds the mg/dL value and the
    // dialog shows the value it is given.
    for (const QJsonObject &o : f.stored(QStringLiteral("mmol/L"))) {
        if (o.value("time").toString() == time)
            reading = o;
    }
    QCOMPARE(reading.value("glucose_data").toString(), shown);
    QPointer<ManualinputDialog> dialog = open(reading);
    QCOMPARE(child<UiGlucoseEdit>(dialog, "glucoseValueLineEdit")->text(), localDecimal(shown));
    child<QTextEdit>(dialog, "memoTextEdit")->setPlainText(QStringLiteral("shown in mmol/L"));
    f.click(dialog->saveButtonWidget());
    f.settle();
    QVERIFY(dialog.isNull());
    // Sent with a point whatever the locale shows, and with the very value that was listed.
    QCOMPARE(f.sent(QStringLiteral("setGlucose")).last().value("glucose_data").toString(), shown);
    const QJsonObject after = storedByIdx(reading.value("idx").toString());
    QCOMPARE(after.value("memo").toString(), QStringLiteral("shown in mmol/L"));
    // At 18.016 mg/dL to one mmol/L, 120 shows as 6.7, and 6.7 converts back to 120.7, so 121.
    // Getting 120 here means that the unchanged value was not converted back.
    QCOMPARE(after.value("glucose_data").toString(), mgdl);
}

QTEST_MAIN(TestManualinputDialog)
#include "tst_manualinputdialog.moc"
