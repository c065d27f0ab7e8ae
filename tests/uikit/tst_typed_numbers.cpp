// Decimal numbers typed key by key into every view's number fields under
// locales whose own decimal mark is a point, a comma or U+066B, and whose
// digits may be of another script; saved through the real agent (or into
// Settings.ini) and read back. Every way of writing one number stores it.
#include "../manualentry/ManualEntryFixture.h"
#include "LocaleText.h"
#include "app/LocaleNumbers.h"
#include "health/UserHealth.h"
#include "health/UserHealthForm.h"
#include "manualentry/InsulinRowList.h"
#include "manualentry/ManualinputDialog.h"
#include "manualentry/Manuallnput.h"
#include "shell/SettingView.h"
#include "uikit/UiDoubleEdit.h"
#include "uikit/UiGlucoseEdit.h"
#include "uikit/UiRadio2Group.h"
#include "uikit/UiRadioButton.h"
#include "uikit/UiSpinbox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPointer>

namespace {

const char *const kLocales[] = { "ar_EG", "fa_IR", "ru_RU", "fr_FR", "de_DE", "pt_BR", "en_US" };

// The ways a user of the locale may write a number given with a point: with
// a point, a comma, the locale's own mark, and in the locale's own digits.
QList<QPair<QByteArray, QStringList>> writings(const QLocale &locale, const QStringList &numbers)
{
    const auto rewrite = [&](QChar mark, bool ownDigits) {
        QStringList out;
        for (QString text : numbers) {
            for (QChar &c : text) {
                if (c == QLatin1Char('.'))
                    c = mark;
                else if (ownDigits)
                    c = QChar(locale.zeroDigit().unicode() + c.digitValue());
            }
            out << text;
        }
        return out;
    };
    QList<QPair<QByteArray, QStringList>> list { { "point", rewrite(QLatin1Char('.'), false) },
        { "comma", rewrite(QLatin1Char(','), false) } };
    const QChar own = locale.decimalPoint();
    if (own != QLatin1Char('.') && own != QLatin1Char(','))
        list.append({ "own mark", rewrite(own, false) });
    if (locale.zeroDigit() != QLatin1Char('0'))
        list.append({ "own digits", rewrite(own, true) });
    return list;
}

// One row per locale and writing of the numbers, with the locale and the
// written texts as columns.
void addWritingRows(const QStringList &numbers)
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("typed");
    for (const char *name : kLocales) {
        for (const auto &w : writings(QLocale(QLatin1String(name)), numbers))
            QTest::newRow(QByteArray(name) + ' ' + w.first) << QString::fromLatin1(name) << w.second;
    }
}

// Types each character as its own key press, also those no key of a US
// keyboard makes, so the field's validator sees every step.
void typeKeys(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

class TestTypedNumbers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void validatorTakesEveryMark_data();
    void validatorTakesEveryMark();
    void manualEntryStores_data();
    void manualEntryStores();
    void manualEntryStoresOwnDigitsInMgdl_data();
    void manualEntryStoresOwnDigitsInMgdl();
    void readingDialogStores_data();
    void readingDialogStores();
    void healthPageStores_data();
    void healthPageStores();
    void settingsTargetsStore_data();
    void settingsTargetsStore();
    void timeInOwnDigitsStores_data();
    void timeInOwnDigitsStores();

private:
    void useLocale(const QString &name);
    QString nextTime();
    // The manual-entry page, shown, with the date and time of the reading set.
    std::unique_ptr<Manuallnput> entryPage(const QString &time);
    void saveEntry(Manuallnput *page);
    QJsonObject storedAt(const QString &time, const QString &unit = QStringLiteral("mg/dL"));
    QJsonObject storedByIdx(const QString &idx);

    ManualEntryFixture f;
    int m_minute = 0;
};

void TestTypedNumbers::initTestCase()
{
    QVERIFY(f.start());
    QCOMPARE(AgentProcess::code(f.agent.command(
                 QStringLiteral("addPetHealthinfo"), { { "pet_idx", f.pet }, { "glucose_unit", "mg/dL" } })),
        QString());
    f.setInsulins(f.pet, QStringLiteral("Lantus"));
}

void TestTypedNumbers::init()
{
    f.settle();
    f.proxy.commands.clear();
    f.clearBalloons();
}

void TestTypedNumbers::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<UIDialog *>(w))
            w->close();
    }
    f.settle();
    f.clearBalloons();
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
    QLocale::setDefault(QLocale::system());
}

// Fields take the locale they find when they check a key press.
void TestTypedNumbers::useLocale(const QString &name)
{
    QLocale::setDefault(QLocale(name));
    QCOMPARE(LocaleNumbers::locale().name(), name);
}

QJsonObject TestTypedNumbers::storedByIdx(const QString &idx)
{
    for (const QJsonObject &o : f.stored()) {
        if (o.value("idx").toString() == idx)
            return o;
    }
    return QJsonObject();
}

std::unique_ptr<Manuallnput> TestTypedNumbers::entryPage(const QString &time)
{
    auto page = std::make_unique<Manuallnput>(nullptr);
    page->resize(940, 569);
    page->show();
    f.settle();
    const QDateTime at = QDateTime::fromString(time, Qt::ISODate).toLocalTime();
    page->findChild<QDateEdit *>(QStringLiteral("dateEdit"))->setDate(at.date());
    page->hourSpinboxWidget()->edit()->setText(QString::number(at.time().hour()));
    page->minuteSpinboxWidget()->edit()->setText(QString::number(at.time().minute()));
    return page;
}

// Saved as typed: a number no range holds would say so instead.
void TestTypedNumbers::saveEntry(Manuallnput *page)
{
    f.click(page->saveButtonWidget());
    f.settle();
    QCOMPARE(f.balloonTexts(), QStringList { QStringLiteral("New glucose data added successfully.") });
}

QJsonObject TestTypedNumbers::storedAt(const QString &time, const QString &unit)
{
    for (const QJsonObject &o : f.stored(unit)) {
        if (o.value("time").toString() == time)
            return o;
    }
    return QJsonObject();
}

// A reading time of its own for each row, so none is a duplicate.
QString TestTypedNumbers::nextTime()
{
    const int minute = m_minute++;
    return QStringLiteral("2024-05-%1T%2:%3:00+02:00")
        .arg(1 + minute / 600, 2, 10, QLatin1Char('0'))
        .arg(8 + minute % 600 / 60, 2, 10, QLatin1Char('0'))
        .arg(minute % 60, 2, 10, QLatin1Char('0'));
}

void TestTypedNumbers::validatorTakesEveryMark_data()
{
    addWritingRows({ "45.5" });
}

// The bare edits: every writing reads the number, and a second mark, a
// further decimal or a sign is refused on its key press.
void TestTypedNumbers::validatorTakesEveryMark()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, typed);
    useLocale(locale);
    UiDoubleEdit decimal(nullptr);
    decimal.setRange(0, 1000, 1);
    decimal.show();
    const QString text = typed.first();
    typeKeys(&decimal, text);
    QCOMPARE(decimal.text(), text);
    QCOMPARE(LocaleNumbers::toStored(decimal.text()), QStringLiteral("45.5"));
    for (const QString &more : { QStringLiteral("."), QStringLiteral(","), QStringLiteral("5") }) {
        QTest::keyClicks(&decimal, more);
        QCOMPARE(decimal.text(), text);
    }
    typeKeys(&decimal, QStringLiteral("-4"));
    QCOMPARE(decimal.text(), QStringLiteral("4"));

    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mmol/L"));
    UiGlucoseEdit glucose;
    glucose.updateMaxLength();
    glucose.show();
    typeKeys(&glucose, typed.first().mid(1));
    QCOMPARE(LocaleNumbers::toStored(glucose.text()), QStringLiteral("5.5"));
}

void TestTypedNumbers::manualEntryStores_data()
{
    // 3.2 mmol/L is 57.65 mg/dL; with the mark lost it was 32 mmol/L (577).
    addWritingRows({ "3.2", "4.5" });
}

// The manual-entry page in mmol/L: the glucose and an insulin amount.
void TestTypedNumbers::manualEntryStores()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, typed);
    useLocale(locale);
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mmol/L"));
    const QString time = nextTime();
    const std::unique_ptr<Manuallnput> page = entryPage(time);
    typeKeys(page->findChild<UiGlucoseEdit *>(QStringLiteral("glucoseValueLineEdit")), typed[0]);
    page->findChild<QComboBox *>(QStringLiteral("insulinComboBox"))->setCurrentText(QStringLiteral("Lantus"));
    f.click(page->addInsulinButtonWidget());
    typeKeys(page->insulinRows()->insulinLineList.value(0), typed[1]);
    saveEntry(page.get());
    const QJsonObject stored = storedAt(time);
    QCOMPARE(stored.value("glucose_data").toString(), QStringLiteral("58"));
    QCOMPARE(stored.value("insulin_amount").toString(), QStringLiteral("4.5"));
}

void TestTypedNumbers::manualEntryStoresOwnDigitsInMgdl_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::newRow("ar_EG") << "ar_EG" << QString::fromUtf8("١٢٠");
    QTest::newRow("fa_IR") << "fa_IR" << QString::fromUtf8("۱۲۰");
    QTest::newRow("en_US") << "en_US"
                           << "120";
}

// Whole mg/dL in the locale's digits: read as digits, never refused as out
// of range.
void TestTypedNumbers::manualEntryStoresOwnDigitsInMgdl()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    useLocale(locale);
    const QString time = nextTime();
    const std::unique_ptr<Manuallnput> page = entryPage(time);
    auto *glucose = page->findChild<UiGlucoseEdit *>(QStringLiteral("glucoseValueLineEdit"));
    typeKeys(glucose, typed);
    QCOMPARE(glucose->text(), typed);
    // A decimal mark has no place in a whole mg/dL value, whichever it is.
    for (const QChar mark : { QChar(QLatin1Char('.')), QChar(QLatin1Char(',')), QLocale().decimalPoint() }) {
        typeKeys(glucose, typed.left(2) + mark + typed.right(1));
        QCOMPARE(glucose->text(), typed);
    }
    saveEntry(page.get());
    QCOMPARE(storedAt(time).value("glucose_data").toString(), QStringLiteral("120"));
}

void TestTypedNumbers::readingDialogStores_data()
{
    addWritingRows({ "3.2", "4.5" });
}

// The reading dialog in mmol/L: a stored reading's glucose and its stored
// insulin amount, both typed anew.
void TestTypedNumbers::readingDialogStores()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, typed);
    const QString time = nextTime();
    QCOMPARE(AgentProcess::code(f.agent.command(QStringLiteral("addGlucose"),
                 seed::reading(
                     f.pet, QStringLiteral("120"), time, { { "insulin_type", "Lantus" }, { "insulin_amount", "2" } }))),
        QString());
    useLocale(locale);
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mmol/L"));
    const QJsonObject reading = storedAt(time, QStringLiteral("mmol/L"));
    QVERIFY(!reading.isEmpty());
    QPointer<ManualinputDialog> dialog = new ManualinputDialog(reading, nullptr);
    dialog->show();
    f.settle();
    typeKeys(dialog->findChild<UiGlucoseEdit *>(QStringLiteral("glucoseValueLineEdit")), typed[0]);
    typeKeys(dialog->insulinRows()->insulinLineList.value(0), typed[1]);
    f.click(dialog->saveButtonWidget());
    f.settle();
    QVERIFY(dialog.isNull());
    const QJsonObject after = storedByIdx(reading.value("idx").toString());
    QCOMPARE(after.value("glucose_data").toString(), QStringLiteral("58"));
    QCOMPARE(after.value("insulin_amount").toString(), QStringLiteral("4.5"));
}

void TestTypedNumbers::healthPageStores_data()
{
    // Height, weight, and the lower target in mmol/L (4.5 is 81 mg/dL).
    addWritingRows({ "45.5", "4.5", "4.5" });
}

void TestTypedNumbers::healthPageStores()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, typed);
    f.agent.command(QStringLiteral("setHealthinfo"),
        { { "pet_idx", f.pet }, { "height", "" }, { "height_unit", "cm" }, { "weight", "" }, { "weight_unit", "kg" },
            { "is_insulin", "" }, { "begin_propose", "80" }, { "end_propose", "200" }, { "hypoglycemia", "70" },
            { "hyperglycemia", "240" }, { "glucose_unit", "mg/dL" } });
    useLocale(locale);
    Settings::instance()->setValue(QStringLiteral("glucose_unit"), QStringLiteral("mmol/L"));
    UserHealth page(nullptr);
    page.resize(1106, 540);
    page.show();
    QTRY_COMPARE(page.loadedPet(), f.pet);
    f.settle();
    typeKeys(page.form()->userheightEdit, typed[0]);
    typeKeys(page.form()->userweightEdit, typed[1]);
    typeKeys(page.form()->beginPreMealLineEdit, typed[2]);
    f.click(page.saveButton());
    f.settle();
    QCOMPARE(f.balloonTexts(), QStringList());
    const QJsonObject health
        = f.agent.command(QStringLiteral("getHealthinfo"), { { "pet_idx", f.pet }, { "glucose_unit", "mg/dL" } })
              .value("healthinfo")
              .toObject();
    QCOMPARE(health.value("height").toString(), QStringLiteral("45.5"));
    QCOMPARE(health.value("weight").toString(), QStringLiteral("4.5"));
    QCOMPARE(health.value("begin_propose").toString(), QStringLiteral("81"));
    // The targets left alone keep the mg/dL values they were shown from.
    QCOMPARE(health.value("end_propose").toString(), QStringLiteral("200"));
    QCOMPARE(health.value("hypoglycemia").toString(), QStringLiteral("70"));
}

void TestTypedNumbers::settingsTargetsStore_data()
{
    // The lower target typed anew; the low limit typed again as it was shown
    // keeps the exact 70 mg/dL behind its 3.9.
    addWritingRows({ "4.5", "3.9" });
}

void TestTypedNumbers::settingsTargetsStore()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, typed);
    Settings *settings = Settings::instance();
    for (const auto &key : { "begin_propose", "end_propose", "hypoglycemia", "hyperglycemia" })
        settings->remove(QLatin1String(key) + QStringLiteral("_mgdl"));
    settings->setValue(QStringLiteral("begin_propose"), 80.0);
    settings->setValue(QStringLiteral("end_propose"), 200.0);
    settings->setValue(QStringLiteral("hypoglycemia"), 70.0);
    settings->setValue(QStringLiteral("hyperglycemia"), 240.0);
    useLocale(locale);
    SettingView page;
    page.show();
    QTest::mouseClick(page.unitGroup()->radio(2), Qt::LeftButton);
    typeKeys(page.findChild<UiGlucoseEdit *>(QStringLiteral("beginMealLineEdit")), typed[0]);
    typeKeys(page.findChild<UiGlucoseEdit *>(QStringLiteral("hypoglycemiaLineEdit")), typed[1]);
    f.clearBalloons();
    QTest::mouseClick(page.saveButton(), Qt::LeftButton);
    QCOMPARE(f.balloonTexts(), QStringList());
    QCOMPARE(settings->getGlucoseUnit(), QStringLiteral("mmol/L"));
    QCOMPARE(settings->value(QStringLiteral("begin_propose")).toString(), QStringLiteral("4.5"));
    QCOMPARE(settings->value(QStringLiteral("begin_propose_mgdl")).toString(), QStringLiteral("81"));
    QCOMPARE(settings->value(QStringLiteral("hypoglycemia")).toString(), QStringLiteral("3.9"));
    QCOMPARE(settings->value(QStringLiteral("hypoglycemia_mgdl")).toString(), QStringLiteral("70"));
}

void TestTypedNumbers::timeInOwnDigitsStores_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("dialog");
    for (const char *name : { "ar_EG", "fa_IR" }) {
        QTest::newRow(QByteArray(name) + " page") << QString::fromLatin1(name) << false;
        QTest::newRow(QByteArray(name) + " dialog") << QString::fromLatin1(name) << true;
    }
}

// Hour and minute typed in the locale's own digits are the time stored,
// not midnight.
void TestTypedNumbers::timeInOwnDigitsStores()
{
    QFETCH(QString, locale);
    QFETCH(bool, dialog);
    const QString time = nextTime();
    const QDateTime at = QDateTime::fromString(time, Qt::ISODate).toLocalTime();
    const QDateTime wanted = at.addSecs(3600);
    const QLocale own(locale);
    const auto ownDigits = [&own](int value) {
        QString text = QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
        for (QChar &c : text)
            c = QChar(own.zeroDigit().unicode() + c.digitValue());
        return text;
    };
    useLocale(locale);
    std::unique_ptr<Manuallnput> page;
    QPointer<ManualinputDialog> editor;
    UiSpinbox *hour = nullptr, *minute = nullptr;
    if (dialog) {
        QCOMPARE(AgentProcess::code(
                     f.agent.command(QStringLiteral("addGlucose"), seed::reading(f.pet, QStringLiteral("120"), time))),
            QString());
        editor = new ManualinputDialog(storedAt(time), nullptr);
        editor->show();
        f.settle();
        hour = editor->hourSpinboxWidget();
        minute = editor->minuteSpinboxWidget();
    } else {
        page = entryPage(time);
        typeKeys(page->findChild<UiGlucoseEdit *>(QStringLiteral("glucoseValueLineEdit")), QStringLiteral("120"));
        hour = page->hourSpinboxWidget();
        minute = page->minuteSpinboxWidget();
    }
    typeKeys(hour->edit(), ownDigits(wanted.time().hour()));
    typeKeys(minute->edit(), ownDigits(wanted.time().minute()));
    // Left, the field shows the hour as every stepped or loaded one.
    QCOMPARE(hour->edit()->text(), QLocale::c().toString(wanted, QStringLiteral("HH")));
    if (dialog) {
        f.click(editor->saveButtonWidget());
        f.settle();
        QVERIFY2(editor.isNull(), qPrintable(f.balloonTexts().join(QLatin1Char('/'))));
    } else {
        saveEntry(page.get());
    }
    QVERIFY2(!storedAt(Settings::toIsoDateTimeString(wanted)).isEmpty(),
        qPrintable(QStringLiteral("nothing stored at %1").arg(wanted.toString(Qt::ISODate))));
}

QTEST_MAIN(TestTypedNumbers)
#include "tst_typed_numbers.moc"
