// The embedded NanumGothic faces as the program registers them: no control
// character has a glyph, every character has a glyph of its own, and every
// character still draws and advances as in the font Debian ships; the faces
// registered at start-up are the ones a page draws with, also where the
// system has the family, under whatever name its locale gives it (this test
// runs again in a Korean locale).
#include "app/FontGlyphMap.h"
#include "app/Startup.h"

#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

namespace {
QByteArray fileData(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Characters that Qt draws as a blank of any font, having a glyph or not.
bool drawnAsBlank(uint character)
{
    return character == '\t';
}

bool isControl(uint character)
{
    return character < 0x20 || (character >= 0x7F && character < 0xA0);
}
} // namespace

class TestFontGlyphMap : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void embeddedFaces_data();
    void embeddedFaces();
    void unreadableFontUnchanged_data();
    void unreadableFontUnchanged();
    void startupFacesTakeThePlace_data();
    void startupFacesTakeThePlace();
};

// Qt lists the system's faces at the first font it is asked for, which may
// come before the program registers its own.
void TestFontGlyphMap::initTestCase()
{
    QVERIFY(!QFontInfo(QFont(QStringLiteral("NanumGothic"))).family().isEmpty());
}

void TestFontGlyphMap::embeddedFaces_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("style");
    QTest::newRow("regular") << ":/fonts/NANUMGOTHIC.TTF"
                             << "Regular";
    QTest::newRow("bold") << ":/fonts/NANUMGOTHICBOLD.TTF"
                          << "Bold";
}

void TestFontGlyphMap::embeddedFaces()
{
    QFETCH(QString, path);
    QFETCH(QString, style);
    const QByteArray shipped = fileData(path);
    QVERIFY(!shipped.isEmpty());
    const QByteArray rewritten = FontGlyphMap::withOneGlyphPerCharacter(shipped);
    QVERIFY(rewritten != shipped);
    // The same rewriting again finds nothing left to do.
    QCOMPARE(FontGlyphMap::withOneGlyphPerCharacter(rewritten), rewritten);

    const QRawFont before(shipped, 40), after(rewritten, 40);
    QVERIFY(before.isValid() && after.isValid());
    QCOMPARE(after.familyName(), QStringLiteral("NanumGothic"));
    QCOMPARE(after.styleName(), style);
    // The fault itself: the shipped face gives the blank's glyph to U+0001.
    QVERIFY(before.supportsCharacter(QChar(1)));
    QHash<quint32, uint> owner; // character by glyph
    int characters = 0;
    for (uint c = 0; c < 0xFFFF; ++c) {
        if (isControl(c)) {
            QVERIFY2(drawnAsBlank(c) || !after.supportsCharacter(c), qPrintable(QString::number(c, 16)));
            continue;
        }
        QVERIFY2(before.supportsCharacter(c) == after.supportsCharacter(c), qPrintable(QString::number(c, 16)));
        if (!before.supportsCharacter(c))
            continue;
        const QString text = QString(QChar(c));
        const QVector<quint32> was = before.glyphIndexesForString(text), is = after.glyphIndexesForString(text);
        QCOMPARE(is.size(), 1);
        QVERIFY2(!owner.contains(is.first()),
            qPrintable(QStringLiteral("U+%1 shares a glyph with U+%2")
                           .arg(c, 4, 16, QChar('0'))
                           .arg(owner.value(is.first()), 4, 16, QChar('0'))));
        owner.insert(is.first(), c);
        QVERIFY2(
            before.pathForGlyph(was.first()) == after.pathForGlyph(is.first()), qPrintable(QString::number(c, 16)));
        QCOMPARE(after.advancesForGlyphIndexes(is), before.advancesForGlyphIndexes(was));
        ++characters;
    }
    QVERIFY(characters > 17000);
}

void TestFontGlyphMap::unreadableFontUnchanged_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray shipped = fileData(QStringLiteral(":/fonts/NANUMGOTHIC.TTF"));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a font") << QByteArray("%PDF-1.4 not a font at all");
    QTest::newRow("cut short") << shipped.left(200000);
    QTest::newRow("directory only") << shipped.left(12 + 16 * 20);
    QByteArray otf = shipped;
    otf.replace(0, 4, "OTTO");
    QTest::newRow("other outlines") << otf;
}

void TestFontGlyphMap::unreadableFontUnchanged()
{
    QFETCH(QByteArray, data);
    QCOMPARE(FontGlyphMap::withOneGlyphPerCharacter(data), data);
}

void TestFontGlyphMap::startupFacesTakeThePlace_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("hangulStyle"); // of the face that draws the Hangul
    // What pages ask for: Korean pages NanumGothic, English ones Arial and
    // Arial Unicode MS, captions demi-bold, and whatever name the locale
    // gives the family.
    QTest::newRow("regular") << "NanumGothic" << int(QFont::Normal) << "Regular";
    QTest::newRow("demi-bold") << "NanumGothic" << int(QFont::DemiBold) << "Bold";
    QTest::newRow("bold") << "NanumGothic" << int(QFont::Bold) << "Bold";
    QTest::newRow("Korean name, bold") << QStringLiteral("\uB098\uB214\uACE0\uB515") << int(QFont::Bold) << "Bold";
    QTest::newRow("Arial Unicode MS") << "Arial Unicode MS" << int(QFont::Normal) << "Regular";
    QTest::newRow("Arial, demi-bold") << "Arial" << int(QFont::DemiBold) << "Bold";
    QTest::newRow("Arial, bold") << "Arial" << int(QFont::Bold) << "Bold";
}

// A label or a page draws Latin, Hangul and Hanja with faces that give no
// control character a glyph: the registered ones, never the system's, which
// map U+0001 (fonts-nanum is installed).
void TestFontGlyphMap::startupFacesTakeThePlace()
{
    QFETCH(QString, family);
    QFETCH(int, weight);
    QFETCH(QString, hangulStyle);
    Startup::ensureNanumFont();
    QFont font(family);
    font.setPixelSize(20);
    font.setWeight(weight);
    QTextLayout layout(QStringLiteral("Rex \uCD08\uCF54 \uC6B0\uC720 2\uFF5E3\uD68C \u2013 \u4E00\u65E5"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QVERIFY(!runs.isEmpty());
    int hangul = 0;
    for (const QGlyphRun &run : runs) {
        const QRawFont drawn = run.rawFont();
        const QString face = drawn.familyName() + QLatin1Char(' ') + drawn.styleName();
        QVERIFY2(!drawn.supportsCharacter(QChar(1)) && !drawn.supportsCharacter(QChar(0x1F)), qPrintable(face));
        if (drawn.supportsCharacter(QChar(0xD55C))) {
            QCOMPARE(drawn.styleName(), hangulStyle);
            ++hangul;
        }
    }
    QVERIFY(hangul > 0);
}

QTEST_MAIN(TestFontGlyphMap)
#include "tst_fontglyphmap.moc"
