// Image buttons, tab buttons, the image view and the tab bar.

#include "KitTestSupport.h"
#include "TempSettings.h"
#include "uikit/UIButton.h"
#include "uikit/UIIconButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UITabButtonView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace KitTest;

// Counts real paints so repaint rules can be checked.
class CountingButton : public UIButton {
public:
    using UIButton::UIButton;
    // Running total of paint events. Tests compare it before and after a call, never with a fixed
    // number, because how often a window paints while it is being shown is up to the platform.
    int paints = 0;

protected:
    // Counts the event, then lets UIButton draw as usual. Counting here and not where a repaint is
    // asked for means that only paints which really reach the widget are seen.
    void paintEvent(QPaintEvent *e) override
    {
        ++paints;
        UIButton::paintEvent(e);
    }
};

// Feeds made-up images and directly sent pointer events to image buttons, icon buttons, the image
// view and the tab bar, then reads back states, sizes, signal counts and rendered pixels. A slot
// ending in _data fills a table, and Qt Test runs the slot of the same name without the ending
// once for each row. One test starts this same program again as a child, since a fatal message
// ends the process it happens in; main() sends such a run to runSetter() before a test object
// exists. The settings made in initTestCase() stay in place until the test object is destroyed.
class tst_Buttons : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test.
    void initTestCase()
    {
        m_settings.reset(new TempSettings(TempSettings::externalAgent(QStringLiteral("http://127.0.0.1:9"))));
    }

    // Lists picture resources with the size each must have, so a replaced or missing picture shows
    // up here and not as a shifted layout.
    void artworkSizes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        const QString icon = QStringLiteral(":/images/common/icon/");
        QTest::newRow("tab arrow") << ":/images/users/arrow.png" << QSize(22, 21);
        QTest::newRow("exit normal") << ":/images/download/exit_normal.png" << QSize(30, 30);
        QTest::newRow("exit over") << ":/images/download/exit_over.png" << QSize(30, 30);
        QTest::newRow("balloon close") << ":/images/balloon/warning_delete_normal.png" << QSize(20, 20);
        QTest::newRow("balloon close over") << ":/images/balloon/warning_delete_over.png" << QSize(20, 20);
        for (int set = 1; set <= 3; ++set) {
            const QString word = QStringLiteral(":/images/balloon/warning%1_").arg(set);
            for (int piece = 1; piece <= 8; ++piece) {
                // Pieces 1 to 4 are 27 by 25, pieces 5 and 6 are 198 by 25, and 7 and 8 are 27 by
                // 21. Piece 6, for example, fails the first test, passes the second and gets 198
                // by 25.
                const QSize size = piece <= 4 ? QSize(27, 25) : piece <= 6 ? QSize(198, 25) : QSize(27, 21);
                // The number is padded to two digits: set 2 and piece 7 end in "warning2_07.png".
                const QString path = word + QStringLiteral("%1.png").arg(piece, 2, 10, QLatin1Char('0'));
                QTest::newRow(qPrintable(path)) << path << size;
            }
        }
        const QList<QPair<QString, QSize>> icons { { "calendar_normal", { 25, 24 } }, { "calendar_over", { 25, 24 } },
            { "calendar_disabled", { 25, 24 } }, { "arrow_normal", { 34, 34 } }, { "arrow_over", { 34, 34 } },
            { "spin_up_normal", { 20, 14 } }, { "spin_up_over", { 20, 14 } }, { "spin_down_normal", { 20, 14 } },
            { "spin_down_over", { 20, 14 } }, { "spin_area", { 65, 28 } }, { "wave", { 13, 8 } },
            { "radio_normal", { 22, 22 } }, { "radio_over", { 22, 22 } }, { "check_normal", { 18, 18 } },
            { "check_over", { 18, 18 } } };
        for (const auto &entry : icons)
            QTest::newRow(qPrintable(entry.first)) << icon + entry.first + QStringLiteral(".png") << entry.second;
        QTest::newRow("disabled button") << ":/images/common/button/button_disabled.png" << QSize(127, 52);
    }
    // The null check comes first, so a picture that cannot be loaded is reported by its path and
    // not as a size mismatch.
    void artworkSizes()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
    }

    // Width and height are taken separately over the images of all states: 100 by 80 with 120 by
    // 60 gives 120 by 80, a size neither image has. An empty image sets no limit, so the minimum
    // stays 0 by 0.
    void buttonSize_data()
    {
        QTest::addColumn<QList<QSize>>("images");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("maximum");
        // Qt's own default for a widget's maximum size, so this value means the button is left
        // free to grow.
        const int unlimited = QWIDGETSIZE_MAX;
        QTest::newRow("largest of two") << QList<QSize> { { 100, 80 }, { 120, 60 } } << QSize(120, 80)
                                        << QSize(120, 80);
        QTest::newRow("one image") << QList<QSize> { { 30, 30 } } << QSize(30, 30) << QSize(30, 30);
        QTest::newRow("three states") << QList<QSize> { { 10, 50 }, { 20, 5 }, { 15, 60 } } << QSize(20, 60)
                                      << QSize(20, 60);
        QTest::newRow("empty image") << QList<QSize> { { 0, 0 } } << QSize(0, 0) << QSize(unlimited, unlimited);
    }
    void buttonSize()
    {
        QFETCH(QList<QSize>, images);
        QFETCH(QSize, minimum);
        QFETCH(QSize, maximum);
        UIButton button;
        // The place in the list is the state number, so a row of three sizes fills states 0, 1 and
        // 2.
        for (int state = 0; state < images.size(); ++state) {
            const QSize s = images.at(state);
            button.setImage(s.isEmpty() ? QImage() : image(s.width(), s.height()), state);
        }
        QCOMPARE(button.minimumSize(), minimum);
        QCOMPARE(button.maximumSize(), maximum);
        QCOMPARE(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    }

    // Only setImage() decides the size: the 200 by 200 background and the title leave the button
    // at the 40 by 30 of its image.
    void backgroundAndTitleLeaveSize()
    {
        UIButton button;
        button.setImage(image(40, 30), 0);
        button.setBackgroundImage(image(200, 200), 0);
        button.setTitle(QStringLiteral("Home"), 0);
        QCOMPARE(button.maximumSize(), QSize(40, 30));
    }

    // Numbers on both sides of the states 0 to 2 that the other tests use, at least one for each
    // setter that takes a state. The first column is the word runSetter() picks the setter by.
    void unknownStateIsFatal_data()
    {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<int>("state");
        QTest::newRow("image 3") << "image" << 3;
        QTest::newRow("background -1") << "background" << -1;
        QTest::newRow("title 7") << "title" << 7;
        QTest::newRow("icon 3") << "icon" << 3;
        QTest::newRow("title colour 5") << "color" << 5;
    }
    void unknownStateIsFatal()
    {
        QFETCH(QString, setter);
        QFETCH(int, state);
        // The setter is expected to end its process, so it runs in a child; called here it would
        // end the whole test run.
        QProcess child;
        child.start(
            QCoreApplication::applicationFilePath(), { QStringLiteral("--set-state"), setter, QString::number(state) });
        QVERIFY(child.waitForFinished(20000));
        // An aborted process is seen as a crash on some platforms and as a nonzero exit code on
        // others, so either will do. The message check below tells the expected end from an
        // unrelated one.
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("unknown control state %1").arg(state)), qPrintable(err));
    }

    // State 0 is the normal look and state 1 the look under the pointer. The steps build on each
    // other, so the signal counts run on from one block to the next.
    void buttonPointerAndSelection()
    {
        UIButton button;
        QSignalSpy clicked(&button, &UIButton::onClicked);
        QSignalSpy over(&button, &UIButton::onOver);

        enter(&button);
        QCOMPARE(button.state(), 1);
        QCOMPARE(over.count(), 1);
        enter(&button); // already over
        QCOMPARE(over.count(), 1);
        leave(&button);
        QCOMPARE(button.state(), 0);

        // The click is reported on the press, before any release, and for the right button too.
        // The signal carries the button itself.
        press(&button, Qt::RightButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).value<UIButton *>(), &button);
        QCOMPARE(button.state(), 1);
        release(&button, Qt::RightButton);
        QCOMPARE(button.state(), 1);

        button.setSelected(true);
        leave(&button);
        QCOMPARE(button.state(), 1); // selection keeps the over look
        button.setSelected(false);
        QCOMPARE(button.state(), 0);

        // Once disabled, the button stays in state 0 when the pointer enters, and the count of 1
        // is still the one from the first enter.
        button.setEnabled(false);
        enter(&button);
        QCOMPARE(button.state(), 0);
        QCOMPARE(over.count(), 1);
    }

    // Only a change to what is on show may paint. The counter is read right after each call,
    // without a turn of the event loop, so the paint must happen within the call; one merely
    // queued would not be counted yet.
    void repaintRule()
    {
        CountingButton button;
        button.resize(40, 40);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // Works off paints still pending from showing the window, which would otherwise be counted
        // against the first call.
        QApplication::processEvents();
        int before = button.paints;
        button.setImage(image(40, 40, Qt::blue), 1); // state 0 shown: no paint for state 1
        QCOMPARE(button.paints, before);
        button.setImage(image(40, 40, Qt::green), 0);
        QVERIFY(button.paints > before);
        before = button.paints;
        enter(&button);
        QVERIFY(button.paints > before); // the over image now shows
        before = button.paints;
        // The pointer is still over the button, so state 1 shows and a title for state 2 changes
        // nothing visible.
        button.setTitle(QStringLiteral("x"), 2);
        QCOMPARE(button.paints, before);
    }

    // Only state 0 has a title, yet the button is in state 1 when rendered, so the title must be
    // carried over and drawn in white.
    void titleColours()
    {
        UIButton button;
        button.setImage(image(120, 60, QColor(0, 0, 0, 0)), 0);
        button.setTitle(QStringLiteral("MMMMMMMM"), 0);
        enter(&button);
        QImage shot(button.size(), QImage::Format_ARGB32);
        shot.fill(Qt::black);
        button.render(&shot);
        // One pure white pixel is enough, since smoothed letter edges blend with what lies behind.
        // The loop bounds rely on the 120 by 60 image having set the button's size.
        bool white = false;
        for (int y = 24; y < 60 && !white; ++y)
            for (int x = 0; x < 120 && !white; ++x)
                white = shot.pixelColor(x, y) == QColor(Qt::white);
        QVERIFY2(white, "the state-0 title shows in white while the pointer is over it");
    }

    // Covers where the icon button differs from UIButton. Its size follows the latest image, so
    // 140 by 50 wins although 160 by 60 was set before it.
    void iconButton()
    {
        UIIconButton button;
        QSignalSpy clicked(&button, &UIIconButton::onClicked);
        button.setImage(image(160, 60), 0);
        button.setImage(image(140, 50), 1);
        QCOMPARE(button.maximumSize(), QSize(140, 50)); // the image set last decides

        // An icon brings the arrow, setting an image takes it away again, and
        // setArrowVisible(false) keeps a later icon from bringing it back.
        button.setIcon(image(20, 20), 1);
        QVERIFY(button.hasArrow());
        button.setImage(image(140, 50), 1);
        QVERIFY(!button.hasArrow());
        button.setArrowVisible(false);
        button.setIcon(image(20, 20), 1);
        QVERIFY(!button.hasArrow());

        // Disabling moves to state 2, where presses and entering do nothing. Selecting while
        // disabled still moves to state 1, and enabling again returns to state 0 in spite of that
        // selection.
        button.setEnabled(false);
        QCOMPARE(button.state(), 2);
        press(&button);
        enter(&button);
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(button.state(), 2);
        button.setSelected(true);
        QCOMPARE(button.state(), 1);
        button.setEnabled(true);
        QCOMPARE(button.state(), 0);
        press(&button);
        QCOMPARE(clicked.count(), 1);
    }

    void iconButtonLayout()
    {
        // Only an icon: centred and lifted by 5 pixels.
        UIIconButton button;
        button.setImage(image(100, 60, QColor(255, 255, 255)), 0);
        button.setIcon(image(20, 10, QColor(0, 0, 255)), 0);
        QImage shot(button.size(), QImage::Format_ARGB32);
        button.render(&shot);
        // The icon is 20 by 10 on a 100 by 60 button: x starts at (100 - 20) / 2 = 40 and y at (60
        // - 10) / 2 - 5 = 20. It covers 40 to 59 and 20 to 29, so the first two checks are its
        // corners and the other two lie one pixel outside.
        QCOMPARE(shot.pixelColor(40, 20), QColor(0, 0, 255));
        QCOMPARE(shot.pixelColor(59, 29), QColor(0, 0, 255));
        QCOMPARE(shot.pixelColor(39, 20), QColor(255, 255, 255));
        QCOMPARE(shot.pixelColor(40, 30), QColor(255, 255, 255));
    }

    // The view hands back the image in its own 2 by 1 size but draws it stretched over the whole
    // widget, so even the last pixel is blue.
    void imageView()
    {
        UIImageView view;
        QVERIFY(!view.image());
        view.resize(20, 10);
        view.setImage(image(2, 1, Qt::blue));
        QCOMPARE(view.image()->size(), QSize(2, 1));
        QImage shot(view.size(), QImage::Format_ARGB32);
        view.render(&shot);
        QCOMPARE(shot.pixelColor(19, 9), QColor(Qt::blue));
    }

    void tabBarSelection()
    {
        UITabButtonView bar;
        QCOMPARE(bar.count(), 2);
        QVERIFY(bar.button(0)->isSelected());
        QVERIFY(!bar.button(1)->isSelected());
        QCOMPARE(bar.maximumHeight(), 70);

        bar.setNumberOfButtons(4);
        QCOMPARE(bar.count(), 4);
        QVERIFY(!bar.button(2)->isSelected() && !bar.button(3)->isSelected());

        // A receiver sees tabs to the right of the pressed one as they were.
        bar.setCurrentIndex(3);
        QSignalSpy changed(&bar, &UITabButtonView::valueChanged);
        bool rightStillSelected = false;
        bool leftAlreadyCleared = false;
        // Read while the signal is being sent, because the bar has cleared the tabs on the right
        // too by the time press() returns. The order is: left tabs cleared, signal sent, right
        // tabs cleared.
        connect(&bar, &UITabButtonView::valueChanged, this, [&](int) {
            rightStillSelected = bar.button(3)->isSelected();
            leftAlreadyCleared = !bar.button(0)->isSelected();
        });
        press(bar.button(1));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 1);
        QVERIFY(rightStillSelected);
        QVERIFY(leftAlreadyCleared);
        QVERIFY(!bar.button(3)->isSelected());
        press(bar.button(1)); // the selected tab reports again
        QCOMPARE(changed.count(), 2);

        // An index past the last of the four tabs leaves none selected. Choosing a tab from code
        // emits nothing, so the count stays at 2.
        bar.setCurrentIndex(5);
        for (int i = 0; i < 4; ++i)
            QVERIFY(!bar.button(i)->isSelected());
        QCOMPARE(changed.count(), 2);

        bar.setEnabled(2, false);
        press(bar.button(2));
        QCOMPARE(changed.count(), 2);

        bar.setNumberOfButtons(2);
        QCOMPARE(bar.count(), 2);
    }

    // The hint is the sum of the tab widths plus 4, with the height of the tallest tab: 100 + 80 +
    // 4 = 184 and 64. Without images only the 4 is left.
    void tabBarSizeHintAndLine()
    {
        UITabButtonView bar;
        QCOMPARE(bar.sizeHint(), QSize(4, 0));
        bar.setImage(image(100, 60), 0, 0);
        bar.setImage(image(80, 64), 1, 0);
        QCOMPARE(bar.sizeHint(), QSize(184, 64));

        bar.setBottomLineVisible(true);
        bar.resize(500, 70);
        QImage shot(bar.size(), QImage::Format_ARGB32);
        shot.fill(Qt::white);
        // Empty render flags leave out the window background and the child tabs, so the fill stays
        // white wherever the bar itself draws nothing. The line runs from x 20 to 479 on a bar 500
        // wide, 20 short of each end, in the last of the 70 rows.
        bar.render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
        const QColor grey(0xc0, 0xc0, 0xc0);
        QCOMPARE(shot.pixelColor(20, 69), grey);
        QCOMPARE(shot.pixelColor(479, 69), grey);
        QCOMPARE(shot.pixelColor(19, 69), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(480, 69), QColor(Qt::white));
    }

    // Tabs without images of their own share the bar by what they show; a
    // bar too narrow for that gets smaller titles, never ones cut at the edge.
    void tabsShareTheBarByTheirContent()
    {
        UITabButtonView bar;
        bar.setNumberOfButtons(2);
        const QImage icon(QStringLiteral(":/images/users/healthManagement_normal.png"));
        bar.setTitle(QStringLiteral("Profile"), 0, 0);
        bar.setTitle(QStringLiteral("Health Management"), 1, 0);
        for (int i = 0; i < 2; ++i)
            bar.setIcon(icon, i, 0);
        const QList<UIIconButton *> tabs = bar.findChildren<UIIconButton *>();
        QCOMPARE(tabs.size(), 2);
        QCOMPARE(tabs[1]->contentWidth(), tabs[1]->sizeHint().width() - 20);
        // What the bar reports stays the sum of the tabs' minimum widths.
        QCOMPARE(bar.sizeHint().width(), 4);

        // 60 pixels more than both contents need, so each tab can hold its own in full and the
        // longer title can get the wider tab.
        const int roomy = tabs[0]->contentWidth() + tabs[1]->contentWidth() + 60;
        bar.resize(roomy, 70);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(tabs[1]->width() > tabs[0]->width());
        for (const UIIconButton *tab : tabs)
            QVERIFY(tab->contentWidth() <= tab->width());

        bar.resize(tabs[1]->contentWidth() + 40, 70);
        // The new width reaches the tabs only once the layout has run, so the check is repeated
        // until it holds.
        QTRY_VERIFY(tabs[1]->contentWidth() > tabs[1]->width());
        QImage shot(tabs[1]->size(), QImage::Format_ARGB32);
        shot.fill(Qt::white);
        tabs[1]->render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
        // Guards the edge checks: a tab that drew nothing would have clean edges as well.
        bool inked = false;
        for (int y = 0; y < shot.height(); ++y) {
            QCOMPARE(shot.pixelColor(0, y), QColor(Qt::white));
            QCOMPARE(shot.pixelColor(shot.width() - 1, y), QColor(Qt::white));
            for (int x = 0; x < shot.width() && !inked; ++x)
                inked = shot.pixelColor(x, y) != QColor(Qt::white);
        }
        QVERIFY(inked);
    }

    // Puts the controls on one page and saves it for a look by eye; the test itself checks only
    // that the file was written.
    void picture()
    {
        QWidget page;
        page.setStyleSheet(QStringLiteral("background: #faf7f9;"));
        auto *column = new QVBoxLayout(&page);
        auto *caption = new QLabel(QStringLiteral("Image buttons and tab bar"));
        caption->setStyleSheet(QStringLiteral("color: #501c3b; font: bold 16px;"));
        column->addWidget(caption);

        auto *tabs = new UITabButtonView;
        tabs->setNumberOfButtons(4);
        const QStringList titles { QStringLiteral("Owners"), QStringLiteral("Pets"), QStringLiteral("Health"),
            QStringLiteral("Schedule") };
        for (int i = 0; i < 4; ++i) {
            tabs->setImage(image(150, 60, QColor(0xfb, 0xee, 0xf4)), i, 0);
            tabs->setTitle(titles.at(i), i, 0);
            tabs->setIcon(QImage(QStringLiteral(":/images/common/icon/calendar_normal.png")), i, 0);
            tabs->setIcon(QImage(QStringLiteral(":/images/common/icon/calendar_over.png")), i, 1);
        }
        tabs->setEnabled(3, false);
        tabs->setCurrentIndex(1);
        tabs->setBottomLineVisible(true);
        column->addWidget(tabs);

        auto *row = new QHBoxLayout;
        auto *close = new UIButton;
        close->setImage(QImage(QStringLiteral(":/images/download/exit_normal.png")), 0);
        close->setImage(QImage(QStringLiteral(":/images/download/exit_over.png")), 1);
        auto *closeOver = new UIButton;
        closeOver->setImage(QImage(QStringLiteral(":/images/download/exit_normal.png")), 0);
        closeOver->setImage(QImage(QStringLiteral(":/images/download/exit_over.png")), 1);
        // Selection gives the over look without a pointer, so both looks of the close button
        // appear side by side.
        closeOver->setSelected(true);
        auto *strip = new QWidget;
        strip->setStyleSheet(QStringLiteral("background: #ce93b1;"));
        auto *stripLayout = new QHBoxLayout(strip);
        stripLayout->addWidget(close);
        stripLayout->addWidget(closeOver);
        row->addWidget(strip);
        row->addStretch();
        column->addLayout(row);

        page.resize(660, 190);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QString path = savePicture(&page, QStringLiteral("uikit_buttons.png"));
        QVERIFY(QFile::exists(path));
    }

private:
    QScopedPointer<TempSettings> m_settings;
};

// Run as a child: one per-state setter with the given state, which must end
// the process with the fatal message.
static int runSetter(int argc, char **argv)
{
    // Widgets cannot be built without an application object, and main() has not made one on this
    // path.
    QApplication app(argc, argv);
    const QString setter = QString::fromLocal8Bit(argv[2]);
    const int state = QString::fromLocal8Bit(argv[3]).toInt();
    UIButton button;
    UIIconButton iconButton;
    if (setter == QLatin1String("image"))
        button.setImage(QImage(), state);
    else if (setter == QLatin1String("background"))
        button.setBackgroundImage(QImage(), state);
    else if (setter == QLatin1String("title"))
        button.setTitle(QString(), state);
    else if (setter == QLatin1String("icon"))
        iconButton.setIcon(QImage(), state);
    else if (setter == QLatin1String("color"))
        iconButton.setTitleColor(Qt::red, state);
    // Reached only when the setter returned or its word was not known. Exit code 0 makes the
    // parent's check fail.
    return 0;
}

int main(int argc, char **argv)
{
    // Must come before the test setup, and the count must match exactly: the program name, the
    // switch, the setter word and the state. Other arguments go on to Qt Test.
    if (argc == 4 && qstrcmp(argv[1], "--set-state") == 0)
        return runSetter(argc, argv);
    QApplication app(argc, argv);
    tst_Buttons test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_buttons.moc"
