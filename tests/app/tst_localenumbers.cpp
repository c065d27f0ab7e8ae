// Numbers typed and shown in the system locale, stored with a point. Run
// under C, pt_BR and es_CL (see CMakeLists.txt).
#include "LocaleText.h"
#include "app/LocaleNumbers.h"

#include <QtTest>

// Converts numbers between the text a user types, the text that is stored and the text a field
// shows, and checks which typed texts a field takes. Each function ending in _data fills a table,
// and Qt Test runs the test of the same name once per row. Two of the tables name a locale, which
// their test makes the default for that row. The other tests run under the locale the process
// started with, so where that locale matters their expected text goes through localDecimal.
class tst_LocaleNumbers : public QObject {
    Q_OBJECT

private slots:
    void localeFollowsLang()
    {
        const QByteArray lang = qgetenv("LANG");
        // LANG is matched by its start, so "pt_BR.UTF-8" counts too. Any other value expects a
        // point, so a run under a further comma locale needs its prefix added here.
        const bool comma = lang.startsWith("pt_BR") || lang.startsWith("es_CL");
        QCOMPARE(LocaleNumbers::locale().decimalPoint(), comma ? QLatin1Char(',') : QLatin1Char('.'));
    }

    void typedToStored_data()
    {
        // The values of a row must follow the order and types of these columns, and QFETCH finds
        // them by these names.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("isNumber");
        QTest::newRow("locale's own") << localDecimal("4.5") << "4.5" << 4.5 << true;
        QTest::newRow("comma") << "4,5"
                               << "4.5" << 4.5 << true;
        QTest::newRow("point") << "4.5"
                               << "4.5" << 4.5 << true;
        // Blanks around the number are dropped: " 70 " is stored as "70".
        QTest::newRow("whole") << " 70 "
                               << "70" << 70.0 << true;
        QTest::newRow("two decimals") << "0,25"
                                      << "0.25" << 0.25 << true;
        // The separator is turned into a point but not cut off: "12," is stored as "12." and still
        // reads as 12.
        QTest::newRow("trailing separator") << "12,"
                                            << "12." << 12.0 << true;
        QTest::newRow("empty") << ""
                               << "" << 0.0 << false;
        // Text that is no number is stored exactly as typed, commas included, and reads as 0 with
        // ok set to false.
        QTest::newRow("two commas") << "1,2,3"
                                    << "1,2,3" << 0.0 << false;
        QTest::newRow("text") << "Lo"
                              << "Lo" << 0.0 << false;
    }
    void typedToStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(double, number);
        QFETCH(bool, isNumber);
        QCOMPARE(LocaleNumbers::toStored(typed), stored);
        // Starts as the opposite of the expected answer, so a toNumber that never writes ok fails
        // the test.
        bool ok = !isNumber;
        QCOMPARE(LocaleNumbers::toNumber(typed, &ok), number);
        QCOMPARE(ok, isNumber);
    }

    void storedToShown_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("decimal") << "4.5" << localDecimal("4.5");
        QTest::newRow("whole") << "70"
                               << "70";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("Hi") << "Hi"
                            << "Hi";
        // Two points make no number, so under a comma locale the text must not turn into "1,2,3".
        QTest::newRow("two points") << "1.2.3"
                                    << "1.2.3";
    }
    void storedToShown()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(LocaleNumbers::toShown(stored), shown);
        // What a field shows comes back as it was stored.
        QCOMPARE(LocaleNumbers::toStored(LocaleNumbers::toShown(stored)), stored);
    }

    // Under any locale a point, a comma and the locale's own mark are decimal
    // marks, and digits of the locale's script read as digits.
    void otherMarksAndDigits_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("isNumber");
        // 45.5 in Arabic-Indic digits with U+066B as the mark. Persian digits have code points of
        // their own, so the two fa_IR rows cover both sets under one locale.
        const QString arabic = QString::fromUtf8("٤٥٫٥");
        QTest::newRow("ar_EG point") << "ar_EG"
                                     << "45.5"
                                     << "45.5" << true;
        QTest::newRow("ar_EG comma") << "ar_EG"
                                     << "45,5"
                                     << "45.5" << true;
        QTest::newRow("ar_EG own mark") << "ar_EG" << QString::fromUtf8("45٫5") << "45.5" << true;
        QTest::newRow("ar_EG own digits") << "ar_EG" << arabic << "45.5" << true;
        QTest::newRow("fa_IR own digits") << "fa_IR" << QString::fromUtf8("۴۵٫۵") << "45.5" << true;
        QTest::newRow("fa_IR Arabic digits") << "fa_IR" << arabic << "45.5" << true;
        QTest::newRow("ru_RU point") << "ru_RU"
                                     << "4.5"
                                     << "4.5" << true;
        QTest::newRow("de_DE point") << "de_DE"
                                     << "4.5"
                                     << "4.5" << true;
        // U+066B is a decimal mark only where it is the locale's.
        QTest::newRow("en_US U+066B") << "en_US" << QString::fromUtf8("45٫5") << QString::fromUtf8("45٫5") << false;
        // U+066C groups thousands and is no decimal mark: the text is neither read as 1000 nor as
        // 1.000, and stays as typed.
        QTest::newRow("ar_EG thousands") << "ar_EG" << QString::fromUtf8("1٬000") << QString::fromUtf8("1٬000")
                                         << false;
    }
    void otherMarksAndDigits()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, isNumber);
        // Must stay a named variable: the row's locale has to last through both conversions below,
        // and is given back even when a failed QCOMPARE returns early.
        const auto back = defaultLocaleUntilScopeEnds(locale);
        QCOMPARE(LocaleNumbers::toStored(typed), stored);
        bool ok = !isNumber;
        QCOMPARE(LocaleNumbers::toNumber(typed, &ok), isNumber ? stored.toDouble() : 0.0);
        QCOMPARE(ok, isNumber);
    }

    void typedState_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("state");
        // The states are held as int in the table, and the test casts its result to match.
        const int invalid = QValidator::Invalid;
        const int intermediate = QValidator::Intermediate;
        const int acceptable = QValidator::Acceptable;
        QTest::newRow("empty") << "en_US"
                               << "" << 1 << intermediate;
        QTest::newRow("point") << "ru_RU"
                               << "4.5" << 1 << acceptable;
        QTest::newRow("comma") << "en_US"
                               << "4,5" << 1 << acceptable;
        QTest::newRow("own mark") << "ar_EG" << QString::fromUtf8("4٫5") << 1 << acceptable;
        QTest::newRow("own digits") << "fa_IR" << QString::fromUtf8("۴٫۵") << 1 << acceptable;
        QTest::newRow("point under ar_EG") << "ar_EG"
                                           << "4." << 1 << acceptable;
        // A mark without digits is not yet a number but can become one, so it is not refused,
        // while "4." above already counts as complete.
        QTest::newRow("mark alone") << "fr_FR"
                                    << "." << 1 << intermediate;
        // Two decimals are allowed here, so "4.5," is refused for its second mark and not for its
        // number of decimals.
        QTest::newRow("two marks") << "de_DE"
                                   << "4.5," << 2 << invalid;
        QTest::newRow("too many decimals") << "en_US"
                                           << "4.55" << 1 << invalid;
        QTest::newRow("mark in a whole field") << "en_US"
                                               << "4." << 0 << invalid;
        QTest::newRow("own mark in a whole field") << "ar_EG" << QString::fromUtf8("4٫") << 0 << invalid;
        QTest::newRow("thousands") << "ar_EG" << QString::fromUtf8("1٬0") << 0 << invalid;
        // U+202F is a narrow no-break space between the digit groups, and is refused like the
        // visible thousands mark above.
        QTest::newRow("blank thousands") << "fr_FR" << QString::fromUtf8("1\u202f000") << 0 << invalid;
        QTest::newRow("sign") << "en_US"
                              << "-4" << 1 << invalid;
        QTest::newRow("plus") << "en_US"
                              << "+4" << 1 << invalid;
        QTest::newRow("exponent") << "en_US"
                                  << "1e2" << 1 << invalid;
        QTest::newRow("blank") << "en_US"
                               << "4 5" << 1 << invalid;
        // With a top of 1000, 1001 is too large but has no more digits than the top, so it stays
        // intermediate. 10000 has five digits against four and is refused outright.
        QTest::newRow("above top") << "en_US"
                                   << "1001" << 1 << intermediate;
        QTest::newRow("more digits than top") << "en_US"
                                              << "10000" << 1 << invalid;
    }
    void typedState()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(int, decimals);
        QFETCH(int, state);
        const auto back = defaultLocaleUntilScopeEnds(locale);
        QCOMPARE(int(LocaleNumbers::typedState(typed, 0, 1000, decimals)), state);
    }

    void valueShown()
    {
        // 100 / 18.016 is about 5.5506, which rounds to 5.6 at one decimal.
        QCOMPARE(LocaleNumbers::shown(100 / 18.016, 1), localDecimal("5.6"));
        QCOMPARE(LocaleNumbers::shown(1234.5, 1), localDecimal("1234.5"));
        // Missing decimals are filled up: 0 at one decimal gives 0.0 and not 0.
        QCOMPARE(LocaleNumbers::shown(0, 1), localDecimal("0.0"));
    }
};

// No application object is created, so nothing called in these tests may need one.
QTEST_APPLESS_MAIN(tst_LocaleNumbers)
#include "tst_localenumbers.moc"
