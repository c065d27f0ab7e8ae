// Long names fitted to the room a view has: the start shows and a cut is
// marked with "…", for Latin and Korean names of any length.

#include "KitTestSupport.h"
#include "LongNames.h"
#include "ShownText.h"
#include "uikit/ElidingComboBox.h"
#include "uikit/ElidingLabel.h"
#include "uikit/TextFit.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QtTest>

using LongNames::korean;
using LongNames::latin;

namespace {

const QChar kEllipsis(0x2026);

// What a widget draws of itself, on white.
QImage drawn(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QFont nameFont()
{
    QFont font(QStringLiteral("NanumGothic"));
    font.setPixelSize(17);
    return font;
}

} // namespace

class tst_TextFit : public QObject {
    Q_OBJECT

private slots:
    void elided_data();
    void elided();
    void labelShrinksWithItsRow_data();
    void labelShrinksWithItsRow();
    void comboBoxDrawsStartAndMark();
    void comboBoxListKeepsNamesInside_data();
    void comboBoxListKeepsNamesInside();
};

void tst_TextFit::elided_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::newRow("short Latin") << QStringLiteral("Rex") << 120;
    QTest::newRow("short Korean") << korean(3) << 120;
    QTest::newRow("200 Latin") << latin(200) << 180;
    QTest::newRow("30 Korean") << korean(30) << 180;
    QTest::newRow("74 Korean") << korean(74) << 180;
    QTest::newRow("120 Korean") << korean(120) << 180;
    QTest::newRow("120 Korean, wide") << korean(120) << 1200;
    QTest::newRow("no room") << korean(10) << 2;
    QTest::newRow("empty") << QString() << 0;
}

void tst_TextFit::elided()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    const QFontMetrics metrics(nameFont());
    const QString shown = TextFit::elided(text, metrics, width);
    if (metrics.horizontalAdvance(text) <= width) {
        QCOMPARE(shown, text);
        return;
    }
    QVERIFY(shown.endsWith(kEllipsis));
    QVERIFY(text.startsWith(shown.chopped(1)));
    if (metrics.horizontalAdvance(kEllipsis) <= width) {
        QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
        // Room for more than the mark: the name's start is there.
        if (width >= 4 * metrics.horizontalAdvance(text.left(1)))
            QVERIFY(shown.size() > 1);
    } else {
        QCOMPARE(shown, QString(kEllipsis));
    }
}

void tst_TextFit::labelShrinksWithItsRow_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("short") << QStringLiteral("Rex");
    QTest::newRow("200 Latin") << latin(200);
    QTest::newRow("74 Korean") << korean(74);
    QTest::newRow("120 Korean") << korean(120);
}

// Beside a caption in a row of 400 px, as a page header holds a name.
void tst_TextFit::labelShrinksWithItsRow()
{
    QFETCH(QString, text);
    QWidget row;
    row.setFixedWidth(400);
    auto *layout = new QHBoxLayout(&row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(QStringLiteral("Name"));
    caption->setFixedWidth(100);
    layout->addWidget(caption);
    auto *name = new ElidingLabel;
    name->setFont(nameFont());
    name->setIndent(10);
    name->setText(text);
    layout->addWidget(name);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));

    QCOMPARE(name->text(), text);
    QVERIFY(name->geometry().right() < row.width());
    const QString shown = name->shownText();
    const QFontMetrics metrics(name->font());
    QVERIFY(metrics.horizontalAdvance(shown) <= name->contentsRect().width() - name->indent());
    if (metrics.horizontalAdvance(text) + name->indent() <= 300) {
        QCOMPARE(shown, text);
    } else {
        QVERIFY(shown.endsWith(kEllipsis));
        QVERIFY(shown.size() > 5);
        QVERIFY(text.startsWith(shown.chopped(1)));
    }
    // What is drawn is the shown text: the same as a plain label given it.
    QLabel plain(shown);
    plain.setFont(name->font());
    plain.setIndent(10);
    plain.setFixedSize(name->size());
    QCOMPARE(drawn(name), drawn(&plain));
}

// The box draws the chosen name as a box given the fitted text draws it.
void tst_TextFit::comboBoxDrawsStartAndMark()
{
    const QString name = korean(74);
    ElidingComboBox box;
    box.setFocusPolicy(Qt::NoFocus);
    box.setFont(nameFont());
    box.addItem(name);
    box.setFixedWidth(220);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QString shown = box.shownText();
    QVERIFY(shown.endsWith(kEllipsis));
    QVERIFY(shown.size() > 3);
    QVERIFY(name.startsWith(shown.chopped(1)));
    QCOMPARE(box.itemText(0), name);

    QComboBox plain;
    plain.setFocusPolicy(Qt::NoFocus);
    plain.setFont(box.font());
    plain.addItem(shown);
    plain.setFixedSize(box.size());
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QCOMPARE(box.grab().toImage(), plain.grab().toImage());

    box.setItemText(0, QStringLiteral("Rex"));
    QCOMPARE(box.shownText(), QStringLiteral("Rex"));
}

void tst_TextFit::comboBoxListKeepsNamesInside_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("name");
    for (const char *family : { "Arial Unicode MS", "NanumGothic" }) {
        QTest::addRow("short, %s", family) << family << QStringLiteral("Rex");
        QTest::addRow("30 Korean, %s", family) << family << korean(30);
        QTest::addRow("74 Korean, %s", family) << family << korean(74);
        QTest::addRow("200 Latin, %s", family) << family << latin(200);
    }
}

// The open list of a box whose font comes from a style sheet, as every box of
// the application's does, on a desktop whose own font is smaller: a long name
// is elided to the list's width, nothing of it runs past the list's edge.
void tst_TextFit::comboBoxListKeepsNamesInside()
{
    QFETCH(QString, family);
    QFETCH(QString, name);
    const QFont desktop = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
    const auto restore = qScopeGuard([&] { QApplication::setFont(desktop); });
    QWidget window;
    window.setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; font: 16px; font-family: %1; }"
                                        "QComboBox QAbstractItemView { outline: 0px; }")
                             .arg(family));
    auto *box = new ElidingComboBox(&window);
    box->setFocusPolicy(Qt::NoFocus);
    box->addItem(QStringLiteral("Bella"));
    box->addItem(name);
    box->setGeometry(0, 0, 220, 30);
    window.resize(240, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->showPopup();
    QAbstractItemView *list = box->view();
    QTRY_VERIFY(list->isVisible());
    const auto close = qScopeGuard([box] { box->hidePopup(); });
    for (int row : { 0, 1 }) {
        list->setCurrentIndex(box->model()->index(row, 0));
        const QImage picture = list->viewport()->grab().toImage();
        QCOMPARE(ShownText::inkAtRightEdge(picture, 2), -1);
    }
}

QTEST_MAIN(tst_TextFit)
#include "tst_textfit.moc"
