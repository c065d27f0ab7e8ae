// Numbers typed and shown in the system locale, stored with a point. Run
// under C, pt_BR and es_CL (see CMakeLists.txt).
#include "LocaleText.h"
#include "app/LocaleNumbers.h"

#include <QtTest>

class tst_LocaleNumbers : public QObject {
    Q_OBJECT

private slots:
    void localeFollowsLang()
    {
        const QByteArray lang = qgetenv("LANG");
        const bool comma = lang.startsWith("pt_BR") || lang.startsWith("es_CL");
        QCOMPARE(LocaleNumbers::locale().decimalPoint(), comma ? QLatin1Char(',') : QLatin1Char('.'));
    }

    void typedToStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("isNumber");
        QTest::newRow("locale's own") << localDecimal("4.5") << "4.5" << 4.5 << true;
        QTest::newRow("comma") << "4,5"
                               << "4.5" << 4.5 << true;
        QTest::newRow("point") << "4.5"
                               << "4.5" << 4.5 << true;
        QTest::newRow("whole") << " 70 "
                               << "70" << 70.0 << true;
        QTest::newRow("two decimals") << "0,25"
                                      << "0.25" << 0.25 << true;
        QTest::newRow("trailing separator") << "12,"
                                            << "12." << 12.0 << true;
        QTest::newRow("empty") << ""
                               << "" << 0.0 << false;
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

    void valueShown()
    {
        QCOMPARE(LocaleNumbers::shown(100 / 18.016, 1), localDecimal("5.6"));
        QCOMPARE(LocaleNumbers::shown(1234.5, 1), localDecimal("1234.5"));
        QCOMPARE(LocaleNumbers::shown(0, 1), localDecimal("0.0"));
    }
};

QTEST_APPLESS_MAIN(tst_LocaleNumbers)
#include "tst_localenumbers.moc"
