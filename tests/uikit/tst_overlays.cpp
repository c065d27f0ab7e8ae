// Dialog base, title bar, waiting overlays and balloon messages.

#include "BalloonLog.h"
#include "InterfaceLanguage.h"
#include "KitTestSupport.h"
#include "ShownText.h"
#include "TempSettings.h"
#include "app/AgentStartupCheck.h"
#include "app/PopupHandler.h"
#include "exchange/DataLoadView.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIButton.h"
#include "uikit/UIDialog.h"
#include "uikit/UITitleBar.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>
#include <memory>

using namespace KitTest;

// Stands in for the main window: the kit finds it by its class name. Kept in
// an unnamed namespace so it does not clash with the application's own.
namespace {
// Each test makes one of these before the overlays and balloons it wants attached to a window,
// because an overlay picks its parent when it is constructed and a balloon when showMessage is
// called.
class MainView : public QWidget {
    Q_OBJECT
public:
    MainView()
    {
        setStyleSheet(QStringLiteral("MainView { background: #faf7f9; }"));
        // A plain QWidget subclass does not paint the background of its style sheet without this
        // attribute, so the pictures would lack the page colour.
        setAttribute(Qt::WA_StyledBackground);
        // Many expected numbers below rest on this geometry. A balloon is 250 wide and stops 5
        // short of the window's or the screen's right edge, whichever comes first. On a screen 800
        // wide, a window at x 100 sees the screen end at its own x 700, so a balloon starts at 700
        // - 250 - 5 = 445.
        setGeometry(100, 60, 800, 600);
    }
};
} // namespace

// An overlay whose class name is not UIAlertView itself. With it dialogResizesItsOwnOverlays
// checks that a dialog also resizes subclasses, just as the widget below checks that a similar
// name is not enough.
class DerivedAlertView : public UIAlertView {
    Q_OBJECT
public:
    DerivedAlertView()
        : UIAlertView(3, Qt::red)
    {
    }
};

// Has the overlay's name inside a longer one, and is no overlay.
class NotAUIAlertViewWidget : public QWidget {
    Q_OBJECT
};

// Qt Test runs the private slots in the order they are declared and calls a test once for each row
// of its _data function. The tests share state through the static lists
// UIAlertView::liveOverlays() and UIBalloonAlertView::balloons(), so cleanup() has to empty both
// between tests. Closing usually goes in two steps here: the object leaves its list or is marked
// closed at once, and its memory goes with the next deferred delete, which is why flushDeletes()
// comes before a check that a QPointer is null.
class tst_Overlays : public QObject {
    Q_OBJECT

private:
    // Deferred deletes normally wait until control returns to the event loop, which does not
    // happen in the middle of a test. Naming the event type delivers those pending for all objects
    // now, so a QPointer can be checked on the next line. Raw pointers to closed widgets dangle
    // after this call.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Takes the first UIButton found below the balloon, so it holds as long as the close mark is
    // the only UIButton in there or the first one. It gives null if there is none, and the callers
    // use the result without checking.
    static UIButton *closeButtonOf(UIBalloonAlertView *balloon) { return balloon->findChild<UIButton *>(); }

    // The longest of the start-up messages in the language installed, with
    // long names filled in, as they are said again as balloons.
    static QString longestStartMessage()
    {
        // The names are long on purpose: they are filled into the message and push it towards the
        // widest and tallest balloon the program would need.
        const QString file = "/home/reception-desk-2/.local/share/Kanoro/kanoro.sqlite";
        // The values are matched to the members by position, so a member added to or moved within
        // FileTrouble has to be followed here.
        const AgentStartupCheck::FileTrouble trouble { file + "-journal", "reception-desk-1", "reception-desk-2",
            "/home/reception-desk-1/records/kanoro.sqlite", QString(), QString(), QString(), 0 };
        // Going through the meta enum takes in every state the enum declares, so a state added
        // later is measured without a change here. It needs the enum to be registered with Qt's
        // meta-object system.
        const QMetaEnum states = QMetaEnum::fromType<AgentStartupCheck::State>();
        QString longest;
        for (int i = 0; i < states.keyCount(); ++i) {
            // The index i counts the enumerators and is not their value, so the state is made from
            // states.value(i). The text comes in the language installed at the time of the call,
            // so a test must install its language first.
            const QString text = AgentStartupCheck::message(
                AgentStartupCheck::State(states.value(i)), 9001, file, "http://clinic-server.example:9001/", trouble);
            // Length is counted in characters, not in pixels, and the first of several equally
            // long texts is kept.
            if (text.size() > longest.size())
                longest = text;
        }
        return longest;
    }
    // The import page's longest notice of skipped lines: lines named for
    // every reason, times in another form, times of an hour the clock repeats.
    static QString longestSkippedNotice()
    {
        // The counts are large and the line numbers have five digits so that each part of the
        // notice takes as much room as it can be expected to.
        ImportReaders::Summary summary;
        summary.skipped = 12600;
        summary.skippedLines = { 14016, 14017, 14018, 14019, 14020 };
        summary.undated = 12000;
        summary.untoldRepeated = 600;
        summary.untoldRepeatedLines = { 16772, 16773, 16774, 16775, 16776 };
        for (int r = 0; r < ImportReaders::kSkipReasons; ++r) {
            // A reference, so that the count and the lines set below land in the summary itself
            // and not in a copy.
            ImportReaders::SkippedLines &lines = summary.skippedFor[size_t(r)];
            lines.count = 1000;
            // Addition binds tighter than the stream operator, so one sum is appended in each
            // round. For reason r = 2 and i = 1 that is 14016 + 200 + 1 = 14217, so the reasons
            // get different line numbers.
            for (int i = 0; i < ImportReaders::kNamedSkippedLines; ++i)
                lines.lines << 14016 + 100 * r + i;
        }
        return DataLoadView::skippedNotice(summary);
    }
    // How far the words of a balloon stand out from the fill around them in
    // a picture of it: the mean grey of the fill next to the words less that
    // of the words, both found where they lie in the picture shown whole.
    static double wordContrast(const QImage &whole, const QImage &picture, const QRect &area)
    {
        // A pixel counts as part of a word when it is darker than grey 80 in the whole picture.
        // Both pictures are then read at the places found there, so text of the page showing
        // through the second one is not taken for words of the balloon.
        const auto dark = [&whole](int x, int y) { return qGray(whole.pixel(x, y)) < 80; };
        double words = 0, fill = 0;
        int wordCount = 0, fillCount = 0;
        // The outermost pixels of the area are left out, because the neighbour check below looks
        // one pixel to each side. With QRect's inclusive bottom(), y ends at bottom() - 1 and y +
        // 1 is still within the area. The area itself has to lie inside both pictures.
        for (int y = area.top() + 1; y < area.bottom(); ++y) {
            for (int x = area.left() + 1; x < area.right(); ++x) {
                if (dark(x, y)) {
                    words += qGray(picture.pixel(x, y));
                    ++wordCount;
                    continue;
                }
                // Only fill that touches a word counts, including diagonally, since the contrast
                // right at the letters decides whether they can be read.
                bool next = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        next = next || dark(x + dx, y + dy);
                // Pixels between grey 80 and 140 are the smoothed edges of letters. They count
                // neither as word nor as fill, which would otherwise blur the two means.
                if (next && qGray(whole.pixel(x, y)) > 140) {
                    fill += qGray(picture.pixel(x, y));
                    ++fillCount;
                }
            }
        }
        // With no words or no fill found there is nothing to divide by. The 0 returned makes the
        // caller's check for a contrast above 100 fail, so a blank label is not passed as
        // readable.
        if (wordCount == 0 || fillCount == 0)
            return 0;
        // For example, a mean fill of 220 next to words with a mean of 20 gives a contrast of 200.
        // A balloon whose fill darkens to 180 with the same words gives 160.
        return fill / fillCount - words / wordCount;
    }

private slots:
    void initTestCase()
    {
        // Set once before the first test and held by the member, so that the temporary settings
        // stay in force for the whole run.
        m_settings.reset(new TempSettings(TempSettings::externalAgent(QStringLiteral("http://127.0.0.1:9"))));
    }

    // Runs after each test and each data row, also after one that failed. A failed check returns
    // from the test at once and can leave overlays and balloons behind, which would then change
    // the counts and the last() balloon of the next test.
    void cleanup()
    {
        // The loop ends because dismissLast() takes the overlay off the list at once, although the
        // object itself is deleted later by the flush below.
        while (!UIAlertView::liveOverlays().isEmpty())
            UIAlertView::dismissLast();
        qDeleteAll(UIBalloonAlertView::balloons());
        flushDeletes();
    }

    // With no window to sit on, an overlay is still entered in the list but stays hidden and does
    // not spin, so each dismissLast() still finds its own overlay. A balloon likewise exists
    // without showing and leaves after its duration.
    void withoutAnyWindow()
    {
        auto *overlay = new UIAlertView(3, Qt::red);
        overlay->showAlert();
        QVERIFY(!overlay->isVisible());
        QVERIFY(!overlay->isSpinning());
        QCOMPARE(UIAlertView::liveOverlays().size(), 1);
        UIAlertView::dismissLast();
        // Checked before flushDeletes(): the list must be right as soon as an overlay is
        // dismissed, not only once its memory is freed.
        QVERIFY(UIAlertView::liveOverlays().isEmpty());
        UIAlertView::dismissLast(); // nothing left: nothing happens
        flushDeletes();

        // The second argument picks the frame and colour, the third is the time in milliseconds,
        // and the fourth puts the balloon on the main window even while a dialog is open.
        UIBalloonAlertView::showMessage(QStringLiteral("hello"), 0, 20, false, 14);
        QCOMPARE(UIBalloonAlertView::balloons().size(), 1);
        QVERIFY(!UIBalloonAlertView::balloons().first()->isVisible());
        // The QTRY macros run the event loop while they poll, which is what lets the balloon's own
        // timer fire.
        QTRY_VERIFY(UIBalloonAlertView::balloons().isEmpty());
    }

    void dialogCentresOnMainWindow()
    {
        MainView main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto *dialog = new UIDialog;
        // The odd height shows how the halves are rounded: 201 / 2 counts as 100 in the position
        // expected below.
        dialog->resize(300, 201);
        QRect seen;
        // exec() blocks in its own event loop, so the geometry has to be read from inside it. The
        // timer fires once that loop runs, copies the geometry and closes the dialog, which lets
        // exec() return.
        QTimer::singleShot(0, dialog, [&] {
            seen = dialog->geometry();
            dialog->close();
        });
        // The dialog deletes itself on closing and may be gone when exec() returns, so after that
        // only the copied geometry and this guard are read.
        QPointer<UIDialog> guard(dialog);
        dialog->exec();
        const QPoint tl = main.mapToGlobal(main.rect().topLeft());
        const QPoint br = main.mapToGlobal(main.rect().bottomRight());
        QCOMPARE(seen.size(), QSize(300, 201));
        // bottomRight() is the last pixel inside the window, not the one after it. With the window
        // at (100, 60) and 800 by 600, the corners are (100, 60) and (899, 659), so x is 999 / 2 -
        // 150 = 349 and y is 719 / 2 - 100 = 259 in whole numbers.
        QCOMPARE(seen.topLeft(), QPoint((tl.x() + br.x()) / 2 - 150, (tl.y() + br.y()) / 2 - 100));
        flushDeletes();
        QVERIFY(guard.isNull()); // deleted on close
    }

    // The counterpart of the centring above: without a main window there is nothing to centre on,
    // and the position set beforehand must survive exec().
    void dialogWithoutMainWindowKeepsItsPlace()
    {
        auto *dialog = new UIDialog;
        dialog->setGeometry(33, 44, 200, 100);
        QRect seen;
        QTimer::singleShot(0, dialog, [&] {
            seen = dialog->geometry();
            dialog->close();
        });
        dialog->exec();
        QCOMPARE(seen.topLeft(), QPoint(33, 44));
        flushDeletes();
    }

    // A dialog keeps the overlays over it as large as itself; one over the
    // main window goes on covering that window, whatever size a dialog takes.
    void dialogResizesItsOwnOverlays()
    {
        MainView main;
        main.resize(1024, 768);
        main.show();
        // Constructed before the dialog exists, so its parent is the main window. It has the
        // window's size from construction on, without showAlert() being called.
        auto *onMain = new UIAlertView(3, Qt::red);
        QCOMPARE(onMain->geometry(), main.rect());
        auto *dialog = new UIDialog;
        dialog->resize(300, 200);
        dialog->show();
        // Constructed while the dialog is shown, so the dialog becomes its parent. That order is
        // what separates the two overlays of this test.
        auto *derived = new DerivedAlertView;
        QCOMPARE(derived->parentWidget(), dialog);
        auto *other = new NotAUIAlertViewWidget;
        other->setParent(dialog);
        other->resize(10, 10);

        // The dialog is visible, so its resize event is handled within this call and the sizes can
        // be compared at once, without waiting.
        dialog->resize(420, 310);
        QCOMPARE(onMain->geometry(), main.rect());
        QCOMPARE(derived->size(), QSize(420, 310));
        QCOMPARE(other->size(), QSize(10, 10));

        QPointer<UIAlertView> guard(derived);
        dialog->close();
        // Deleting the dialog deletes its child overlay too, and the overlay must take itself off
        // the list while it is destroyed. Otherwise the list would keep a dangling pointer for the
        // next dismissLast().
        flushDeletes();
        QVERIFY(guard.isNull());
        QCOMPARE(UIAlertView::liveOverlays(), QList<UIAlertView *> { onMain }); // gone with its dialog
    }

    void titleBar()
    {
        // The bar is not shown in this test. The mouse events are made by hand and sent straight
        // to it, so no window or pointer is needed.
        UITitleBar bar;
        bar.setTitle(QStringLiteral("Download"));
        QCOMPARE(bar.title(), QStringLiteral("Download"));
        QCOMPARE(bar.maximumHeight(), 33);
        QSignalSpy closed(&bar, &UITitleBar::onClose);
        QSignalSpy dragged(&bar, &UITitleBar::titleBarDragging);
        UIButton *close = bar.findChild<UIButton *>();
        QVERIFY(close);
        QCOMPARE(close->maximumSize(), QSize(30, 30));
        press(close);
        QCOMPARE(closed.count(), 1);
        press(close);
        QCOMPARE(closed.count(), 2);

        // The local position is worked out from the global one so that both describe the same
        // point, as in a real mouse event. The expected steps below are differences of the global
        // points.
        auto move = [&bar](const QPoint &global, Qt::MouseButtons held) {
            QMouseEvent e(QEvent::MouseMove, bar.mapFromGlobal(global), global, Qt::NoButton, held, Qt::NoModifier);
            QApplication::sendEvent(&bar, &e);
        };
        auto pressAt = [&bar](const QPoint &global, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(QEvent::MouseButtonPress, bar.mapFromGlobal(global), global, button, held, Qt::NoModifier);
            QApplication::sendEvent(&bar, &e);
        };
        // Neither a press of the right button nor a press of the left one while the right is held
        // starts a drag, so the moves that follow must report nothing.
        pressAt(QPoint(10, 10), Qt::RightButton, Qt::RightButton);
        move(QPoint(20, 20), Qt::RightButton);
        pressAt(QPoint(10, 10), Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
        move(QPoint(20, 20), Qt::LeftButton | Qt::RightButton);
        QCOMPARE(dragged.count(), 0);

        // The signal carries the step since the last move, not the distance from the press. From
        // (10, 10) to (15, 13) is (5, 3), and from there to (25, 10) is (10, -3). Steps counted
        // from the press would give (15, 0) for the second move.
        pressAt(QPoint(10, 10), Qt::LeftButton, Qt::LeftButton);
        move(QPoint(15, 13), Qt::LeftButton);
        move(QPoint(25, 10), Qt::LeftButton);
        QCOMPARE(dragged.count(), 2);
        QCOMPARE(dragged.at(0).at(0).toPoint(), QPoint(5, 3));
        QCOMPARE(dragged.at(1).at(0).toPoint(), QPoint(10, -3));
        // The release ends the drag, so the next move leaves the count at 2.
        release(&bar);
        move(QPoint(40, 40), Qt::NoButton);
        QCOMPARE(dragged.count(), 2);
    }

    // Overlays form a stack in which at most one shows. An overlay made with 3 gives way to a
    // later one, while one made with 4 keeps its place, and dismissLast() removes the newest
    // overlay whether it is the visible one or not.
    void overlayPriority()
    {
        MainView main;
        main.show();
        auto *first = new UIAlertView(3, Qt::red);
        QCOMPARE(first->parentWidget(), &main);
        // The geometry is relative to the parent, so it starts at (0, 0) and not at the window's
        // place on the screen.
        QCOMPARE(first->geometry(), QRect(0, 0, 800, 600));
        first->showAlert();
        QVERIFY(first->isVisible() && first->isSpinning());

        auto *second = new UIAlertView(3, Qt::red);
        second->showAlert();
        // Being covered both hides an overlay and stops its spinner, so that no timer goes on
        // turning something that cannot be seen.
        QVERIFY(!first->isVisible() && !first->isSpinning());
        QVERIFY(second->isVisible());

        // The first reply closes the newest overlay; the first shows again.
        QPointer<UIAlertView> secondGuard(second);
        // The next overlay down comes back through this call alone, without a second showAlert(),
        // and its spinner starts again.
        UIAlertView::dismissLast();
        QCOMPARE(UIAlertView::liveOverlays(), QList<UIAlertView *> { first });
        flushDeletes();
        QVERIFY(secondGuard.isNull());
        QVERIFY(first->isVisible() && first->isSpinning());

        // The progress overlay is never covered by a later one.
        auto *progress = new UIAlertView(4, QColor(0, 0, 4));
        progress->showAlert();
        QVERIFY(progress->isVisible());
        QVERIFY(!first->isVisible());
        auto *later = new UIAlertView(3, Qt::red);
        later->showAlert();
        // The later overlay is hidden yet still on the list. Its own dismissLast() therefore finds
        // it there, and the progress overlay is not closed in its place.
        QVERIFY(!later->isVisible() && !later->isSpinning());
        QVERIFY(progress->isVisible());

        UIAlertView::dismissLast(); // closes `later`, the newest
        flushDeletes();
        QVERIFY(progress->isVisible());
        // Now the progress overlay is the newest and goes, which uncovers the one that has waited
        // below since the start.
        UIAlertView::dismissLast();
        flushDeletes();
        QVERIFY(first->isVisible());
    }

    // Keys, Tab and a click meant for a field under a shown overlay change
    // nothing; the keys go back to the field when the last overlay closes.
    void overlayHoldsTheKeyboard()
    {
        MainView main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto *edit = new QLineEdit(&main);
        auto *next = new QLineEdit(&main);
        edit->setGeometry(10, 100, 200, 30);
        next->setGeometry(10, 140, 200, 30);
        edit->show();
        next->show();
        edit->setFocus();
        // Keys and clicks are sent to the window and not to a widget, so that Qt routes them by
        // focus and position as it does for a user. Sent to the field itself, they would go round
        // the overlay under test.
        QWindow *window = main.windowHandle();
        QTest::keyClick(window, '1');
        QCOMPARE(edit->text(), QStringLiteral("1"));

        auto *first = new UIAlertView(3, Qt::red);
        first->showAlert();
        // Tab would move the focus to the second field, the click would put it there directly, and
        // the digit would show up in whichever field got it. If one of the three passes the
        // overlay, one of the two texts changes.
        const auto tryEverything = [&] {
            QTest::keyClick(window, Qt::Key_Tab);
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, next->geometry().center());
            QTest::keyClick(window, '2');
        };
        tryEverything();
        // A second overlay over the first, closed first, as a reload's.
        auto *second = new UIAlertView(3, Qt::red);
        second->showAlert();
        tryEverything();
        // Only the upper overlay closes here. The one below it must go on holding the keyboard, so
        // the focus may not return to the field yet.
        UIAlertView::dismissLast();
        flushDeletes();
        QVERIFY(first->isVisible());
        tryEverything();
        QCOMPARE(edit->text(), QStringLiteral("1"));
        QCOMPARE(next->text(), QString());

        UIAlertView::dismissLast();
        flushDeletes();
        // The focus returns to the field that had it before the first overlay, and not to the one
        // the clicks were aimed at. The next digit then gives "13", with the 2 typed under the
        // overlays missing.
        QCOMPARE(main.focusWidget(), edit);
        QTest::keyClick(window, '3');
        QCOMPARE(edit->text(), QStringLiteral("13"));

        // Escape under an overlay leaves the dialog it covers open.
        UIDialog dialog;
        // A dialog deletes itself on closing, which an object on the stack cannot bear, so this
        // one has to stay open until the test ends. The check after Escape is that it does.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *onDialog = new UIAlertView(3, Qt::red);
        QCOMPARE(onDialog->parentWidget(), &dialog);
        onDialog->showAlert();
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
    }

    void overlaySpinnerAndPercentage_data()
    {
        QTest::addColumn<float>("progress");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0f << "0%";
        // The percentage is cut off and not rounded: 45.6 gives 45%. The row for 1.5 shows that
        // values above 1 are not held at 100%.
        QTest::newRow("0.456") << 0.456f << "45%";
        QTest::newRow("1") << 1.0f << "100%";
        QTest::newRow("1.5") << 1.5f << "150%";
    }
    void overlaySpinnerAndPercentage()
    {
        QFETCH(float, progress);
        QFETCH(QString, text);
        QCOMPARE(UIAlertView::percentText(progress), text);
    }

    void overlayPaintsPercentOnlyWhenLarge()
    {
        MainView main;
        main.show();
        auto magentaIn = [](UIAlertView *overlay) {
            // render() paints the overlay into the image without its being shown. The white fill
            // gives the pixels a known start, so any magenta found was painted by the overlay.
            QImage shot(overlay->size(), QImage::Format_ARGB32);
            shot.fill(Qt::white);
            overlay->render(&shot);
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (shot.pixelColor(x, y) == QColor(Qt::magenta))
                        return true;
            return false;
        };
        auto *small = new UIAlertView(3, Qt::red);
        // The same progress is set on both overlays, so the number's absence here comes from the
        // kind of overlay and not from a missing value.
        small->setProgress(0.5f);
        QVERIFY(!magentaIn(small));
        auto *large = new UIAlertView(4, QColor(0, 0, 4));
        large->setProgress(0.5f);
        QVERIFY(magentaIn(large));

        const int start = large->spinnerAngle();
        // One step turns the spinner by 15 degrees, and 24 steps make 24 * 15 = 360, which brings
        // the angle back to its start. The remainder in the check after it covers a start of 345,
        // where the next angle is 0.
        for (int i = 0; i < 24; ++i)
            large->rotate();
        QCOMPARE(large->spinnerAngle(), start);
        large->rotate();
        QCOMPARE(large->spinnerAngle(), (start + 15) % 360);
    }

    // The constructor with two texts makes an overlay of style 0 that has a button instead of a
    // spinner. It is placed, sized and listed like the others, so dismissLast() and later overlays
    // treat it alike.
    void messageForm()
    {
        MainView main;
        main.show();
        auto *message = new UIAlertView(QStringLiteral("Notice"), QStringLiteral("The meter clock is 5 minutes late."));
        QCOMPARE(message->style(), 0);
        QCOMPARE(message->parentWidget(), &main);
        QCOMPARE(message->size(), main.size());
        QCOMPARE(UIAlertView::liveOverlays(), QList<UIAlertView *> { message });
        message->showAlert();
        QVERIFY(!message->isSpinning());
        QApplication::processEvents();
        QVERIFY(QFile::exists(savePicture(&main, QStringLiteral("uikit_message.png"))));

        QPushButton *confirm = message->findChild<QPushButton *>();
        QVERIFY(confirm);
        QCOMPARE(confirm->text(), QStringLiteral("CONFIRM"));
        QPointer<UIAlertView> guard(message);
        confirm->click();
        // The click takes the message off the list at once, before its object is deleted, so a
        // reply coming right after it does not dismiss it a second time.
        QVERIFY(UIAlertView::liveOverlays().isEmpty());
        flushDeletes();
        QVERIFY(guard.isNull());
    }

    // A message may quote a pet's name or a file's text: it shows as it stands.
    void messagesShowTextAsTheyStand()
    {
        MainView main;
        main.show();
        // The text holds both a pair of tags and an image that names a local file. Read as rich
        // text, it would lose the tags and could load that file.
        const QString text = QStringLiteral("Import <b>Rex</b> <img src=\"file:///etc/hostname\">?");
        UIBalloonAlertView::showMessage(text, 0, 2000, true, 14);
        QCOMPARE(UIBalloonAlertView::balloons().size(), 1);
        QCOMPARE(ShownText::markupLabels(UIBalloonAlertView::balloons().first()), QStringList());
        auto *message = new UIAlertView(QStringLiteral("Notice"), text);
        message->showAlert();
        QCOMPARE(ShownText::markupLabels(message), QStringList());
        bool found = false;
        // The comparison is exact, so a label that shows the text escaped or with its tags removed
        // does not count as a match.
        for (QLabel *label : message->findChildren<QLabel *>())
            found = found || label->text() == text;
        QVERIFY(found);
        // onClose() is called directly, without a click. The balloon and the message are then
        // removed while the window they belong to still exists.
        message->onClose();
        qDeleteAll(UIBalloonAlertView::balloons());
        flushDeletes();
    }

    void balloonSize_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("height");
        QTest::newRow("empty") << 0 << 90;
        QTest::newRow("22") << 22 << 90;
        // The height stays 90 up to 22 characters. From 23 on the rows follow 90 + 25 * (length /
        // 22) in whole numbers: 43 gives 115, 44 gives 140 and 66 gives 165. The pairs 22 and 23,
        // and 43 and 44, stand on either side of a step.
        QTest::newRow("23") << 23 << 115;
        QTest::newRow("43") << 43 << 115;
        QTest::newRow("44") << 44 << 140;
        QTest::newRow("66") << 66 << 165;
    }
    void balloonSize()
    {
        QFETCH(int, length);
        QFETCH(int, height);
        MainView main;
        // Placed at the screen's left edge, the window shows as much of its width as the screen
        // allows, so the balloon stops at the window's edge wherever the screen is at least 800
        // wide.
        main.move(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
        main.show();
        UIBalloonAlertView::showMessage(QString(length, QLatin1Char('a')), 0, 2000, false, 14);
        UIBalloonAlertView *balloon = UIBalloonAlertView::balloons().last();
        QCOMPARE(balloon->parentWidget(), &main);
        QCOMPARE(balloon->height(), height);
        QCOMPARE(balloon->width(), 250);
        // At the window's right edge, or the screen's where that comes first.
        const int screenRight
            = main.mapFromGlobal(QGuiApplication::primaryScreen()->availableGeometry().topRight()).x() + 1;
        QCOMPARE(balloon->x(), qMin(800, screenRight) - 250 - 5);
        // Only y is animated. Size and x are final as soon as showMessage() returns, which is why
        // they are compared without waiting.
        QTRY_COMPARE(balloon->y(), 0);
    }

    // A window wider than its screen (the main window on a 1024-pixel one):
    // the balloon sits at the screen's edge, whole, not at the window's.
    void balloonStaysOnTheScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        MainView main;
        // The window starts 40 pixels inside the screen and is 300 wider than it, so its right
        // edge lies 340 pixels beyond the screen's.
        main.setGeometry(screen.left() + 40, screen.top(), screen.width() + 300, 600);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        UIBalloonAlertView::showMessage(QStringLiteral("The data service has stopped."), 1, 2000, false, 14);
        UIBalloonAlertView *balloon = UIBalloonAlertView::balloons().last();
        const QRect shown(balloon->mapToGlobal(QPoint(0, 0)), balloon->size());
        // Only the horizontal extent is checked, with a strip one pixel high at the top of the
        // screen, because the balloon may still be sliding in from above at this moment.
        QVERIFY2(screen.contains(QRect(shown.left(), screen.top(), shown.width(), 1)),
            qPrintable(
                QStringLiteral("%1..%2 on a screen to %3").arg(shown.left()).arg(shown.right()).arg(screen.right())));
        // Both values are last pixels inside. On a screen 800 wide starting at 0 the right one is
        // 799, so the balloon covers 545 to 794.
        QCOMPARE(shown.right(), screen.right() - 5);
        qDeleteAll(UIBalloonAlertView::balloons());
    }

    // A balloon shows its whole text: a glucose unit is never split across
    // lines, and a word wider than a line (a file's path) wraps instead of
    // running out of sight at both sides.
    void balloonShowsTextWhole_data()
    {
        QTest::addColumn<QString>("text");
        // True for rows whose text holds a glucose unit. Only these go on to the check of where
        // the lines end.
        QTest::addColumn<bool>("units");
        QTest::newRow("mg/dL") << "Glucose value range should be 10 to 600 mg/dL." << true;
        QTest::newRow("mmol/L") << "Glucose value range should be 0.6 to 33.3 mmol/L." << true;
        QTest::newRow("Korean") << QString::fromUtf8("혈당값은 10~600mg/dL 까지 입력가능합니다.") << true;
        QTest::newRow("path") << "There is no default mail application.\nThe PDF file is here: "
                                 "/home/vet/.cache/kanoro/mail/Rex's Glucose_20261214181036.pdf"
                              << false;
        QTest::newRow("long path") << "There is no default mail application.\nThe PDF file is here: "
                                      "/home/margarethe.oberhauser/.cache/kanoro/mail/"
                                      "Wellington Bartholomew III's Glucose_20261214181036.pdf"
                                   << false;
        QTest::newRow("Korean path") << QString::fromUtf8(
            "기본 메일 프로그램이 없습니다.\nPDF 파일 위치: "
            "/home/vet/.cache/kanoro/mail/렉스's Glucose_20261214181036.pdf")
                                     << false;
        QTest::newRow("one word") << QString(60, QLatin1Char('a')) << false;
        QTest::newRow("moved column")
            << "Failed to import data. Line 3 has the column \"exercise\" where \"memo\" belongs. Keep the "
               "columns in the order of the export."
            << false;
        QTest::newRow("refused readings")
            << "Not every reading was stored. 1260 readings were refused: lines 40, 41, 42, 43 (value out of "
               "range or not a number), line 1677 (not a reading form) and 1255 more."
            << false;
        QTest::newRow("Korean refused readings")
            << QString::fromUtf8("일부 데이터가 저장되지 않았습니다. 측정값 1260개가 거부되었습니다: 40, 41, 42, "
                                 "43번째 줄(범위를 벗어났거나 "
                                 "숫자가 아닌 값), 1677번째 줄(측정값 형식이 아님) 외 1255개.")
            << false;
        QTest::newRow("Korean semicolons") << QString::fromUtf8(
            "데이터를 가져오지 못했습니다. 파일의 필드가 \";\"로 구분되어 있습니다. 쉼표로 구분된 UTF-8 CSV로 다시 "
            "저장하세요.") << false;
    }
    void balloonShowsTextWhole()
    {
        QFETCH(QString, text);
        QFETCH(bool, units);
        MainView main;
        main.show();
        UIBalloonAlertView::showMessage(text, 0, 2000, false, 14);
        UIBalloonAlertView *balloon = UIBalloonAlertView::balloons().last();
        // The balloon hands back the message as it was given, although its label may hold extra
        // invisible characters that steer the line breaks.
        QCOMPARE(balloon->text(), text);
        QLabel *label = ShownText::wrappedLabel(balloon);
        QVERIFY(label);
        QVERIFY2(ShownText::showsWhole(label), qPrintable(label->text()));
        if (!units)
            return;
        const QStringList lines = ShownText::lines(label);
        // A text on a single line could not split a unit, so the check below would prove nothing
        // without this one.
        QVERIFY(lines.size() > 1);
        // U+2060 is the word joiner, which forbids a break at its place. A line that ends in it or
        // in '/' would mean that a unit such as mg/dL was cut at its slash.
        for (const QString &line : lines)
            QVERIFY2(!line.endsWith(QChar(0x2060)) && !line.endsWith('/'), qPrintable(lines.join(" | ")));
    }

    // A file's path wider than a line (a database removed under the agent, a
    // PDF to mail) wraps after its '/' only, never inside a name; the words
    // around it wrap at their spaces as before. Only a name itself wider than
    // a line breaks inside.
    void balloonBreaksPathsAtSlashes_data()
    {
        QTest::addColumn<QString>("text");
        // False for the rows with Korean text, where a line may break between two syllables of a
        // word, so only the names in the path can be expected whole.
        QTest::addColumn<bool>("wordsWhole");
        QTest::newRow("database removed") << "The Kanoro database /home/margarethe.oberhauser/.local/share/"
                                             "Kanoro/kanoro.sqlite was removed or replaced while Kanoro was "
                                             "running. Nothing more can be shown or stored: please close Kanoro "
                                             "and start it again."
                                          << true;
        QTest::newRow("database removed, Korean")
            << QString::fromUtf8("Kanoro가 실행되는 동안 Kanoro 데이터베이스 /home/margarethe.oberhauser/.local/share/"
                                 "Kanoro/kanoro.sqlite이(가) 삭제되거나 다른 파일로 바뀌었습니다. 더 이상 데이터를 "
                                 "보거나 저장할 수 없으니 Kanoro를 닫고 다시 시작하십시오.")
            << false;
        QTest::newRow("names with hyphens and numbers")
            << "The PDF file is here: /home/vet/long-term-records/2026/mail/Rex-Glucose.pdf" << true;
        QTest::newRow("path in a Korean folder")
            << QString::fromUtf8("PDF 파일 위치: /home/vet/동물병원진료기록보관/kanoro/Glucose_20261214.pdf") << false;
        // Forty letters are wider than a line, so this name has to break inside. The test passes
        // over such a name by its measured width and still checks the others in the path.
        QTest::newRow("a name wider than a line")
            << "The Kanoro database /home/vet/" + QString(40, QLatin1Char('b')) + "/kanoro.sqlite was removed." << true;
    }
    void balloonBreaksPathsAtSlashes()
    {
        QFETCH(QString, text);
        QFETCH(bool, wordsWhole);
        MainView main;
        main.show();
        UIBalloonAlertView::showMessage(text, 1, 2000, false, 14);
        UIBalloonAlertView *balloon = UIBalloonAlertView::balloons().last();
        QLabel *label = ShownText::wrappedLabel(balloon);
        QVERIFY(label);
        QVERIFY2(ShownText::showsWhole(label), qPrintable(label->text()));
        QStringList lines = ShownText::lines(label);
        // The zero width space allows a break and the word joiner forbids one. Neither is part of
        // the message, so both are taken out, in place, before the lines are compared with it.
        for (QString &line : lines)
            line.remove(QChar(0x200B)).remove(QChar(0x2060));
        // What the balloon shows is the message as it stands, in lines.
        QCOMPARE(lines.join(QString()).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));
        // Each name of the path, and each word around it, whole on one line.
        QStringList whole;
        QString path;
        // The word with a slash is the path, and each row has one such word. It is split into its
        // names, with the empty part before the leading slash skipped, so "/home/vet/mail" gives
        // home, vet and mail.
        for (const QString &word : text.split(QLatin1Char(' '))) {
            if (word.contains(QLatin1Char('/'))) {
                path = word;
                whole << word.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            } else if (wordsWhole) {
                whole << word;
            }
        }
        // These two checks make sure that the text really had to wrap and that the path does not
        // stand alone on a line, so the search below is about a path that was broken.
        QVERIFY2(lines.size() > 2, qPrintable(lines.join(" | ")));
        QVERIFY2(!lines.contains(path), qPrintable(lines.join(" | ")));
        for (const QString &name : qAsConst(whole)) {
            // The width is measured in the label's own font, since the balloon may choose its
            // letter size. Only a name that cannot fit on a line is excused from being whole.
            if (label->fontMetrics().horizontalAdvance(name) > label->width())
                continue;
            bool found = false;
            for (const QString &line : qAsConst(lines))
                found = found || line.contains(name);
            QVERIFY2(found, qPrintable(name + QStringLiteral(" cut: ") + lines.join(" | ")));
        }
        // Row names hold spaces and commas, so each run of such characters becomes one underscore,
        // which makes the name usable for a file: "database removed, Korean" turns into
        // "database_removed_Korean".
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_");
        savePicture(balloon, QStringLiteral("balloon_path_") + tag + QStringLiteral(".png"));
    }

    void balloonFrames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("fill");
        QTest::newRow("0") << 0 << "warning1"
                           << "#ffee45";
        QTest::newRow("1") << 1 << "warning2"
                           << "#ff8484";
        QTest::newRow("2") << 2 << "warning3"
                           << "#57dcde";
        // A type with no frame of its own falls back to the look of type 0.
        QTest::newRow("7") << 7 << "warning1"
                           << "#ffee45";
    }
    void balloonFrames()
    {
        QFETCH(int, type);
        QFETCH(QString, word);
        QFETCH(QString, fill);
        QCOMPARE(UIBalloonAlertView::frameWord(type), word);
        QCOMPARE(UIBalloonAlertView::fillColor(type), fill);
        // A frame is put together from eight pictures in the resources. The number is padded to
        // two digits, so type 1 and piece 3 ask for warning2_03.png. An image is null when its
        // resource is missing or cannot be read.
        for (int piece = 1; piece <= 8; ++piece)
            QVERIFY(!QImage(QStringLiteral(":/images/balloon/%1_%2.png").arg(word).arg(piece, 2, 10, QLatin1Char('0')))
                         .isNull());
    }

    void balloonRestsBelowKeptClearWidgets_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("below");
        // The balloon's column on this window lies from x 445 to 694.
        const QRect topRight(500, 10, 150, 40), topLeft(10, 10, 150, 40);
        QTest::newRow("top right") << topRight << "shown" << true;
        // The widget reaches from x 650 to 749 and so lies only partly in the column, yet the
        // balloon must clear it: its last row is 99, so the balloon rests at 99 + 1 + 5 = 105.
        QTest::newRow("lower, across the column's edge") << QRect(650, 70, 100, 30) << "shown" << true;
        QTest::newRow("top left") << topLeft << "shown" << false;
        QTest::newRow("hidden") << topRight << "hidden" << false;
        QTest::newRow("destroyed") << topRight << "destroyed" << false;
        QTest::newRow("on another window") << topRight << "elsewhere" << false;
    }
    // A widget kept clear (a page's own buttons) stays free: a balloon comes
    // to rest below it, and on its way in neither covers it nor takes its
    // clicks. Elsewhere, hidden or gone, it leaves balloons at the top.
    void balloonRestsBelowKeptClearWidgets()
    {
        QFETCH(QRect, area);
        QFETCH(QString, state);
        QFETCH(bool, below);
        MainView main;
        QWidget other;
        // The second window is not shown. A kept widget there has the same geometry as in the
        // first row, so only its window tells the two cases apart.
        QPointer<QWidget> kept = new QWidget(state == QLatin1String("elsewhere") ? &other : &main);
        kept->setGeometry(area);
        // Registered before the window is shown. The rows that hide or delete the widget do so
        // afterwards, so the registration has to follow the widget's state and must not hold on to
        // a deleted one.
        UIBalloonAlertView::keepClear(kept);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        if (state == QLatin1String("hidden"))
            kept->hide();
        if (state == QLatin1String("destroyed"))
            delete kept;
        UIBalloonAlertView::showMessage(QStringLiteral("The data service has stopped."), 1, 5000, false, 14);
        UIBalloonAlertView *balloon = UIBalloonAlertView::balloons().last();
        // bottom() is the widget's last row, hence the 1, and 5 is the gap. For the area at y 10
        // with height 40 that is 49 + 1 + 5 = 55.
        const int rest = below ? area.bottom() + 1 + 5 : 0;
        QCOMPARE(balloon->x(), 445);
        // On its way in, and at rest, a click on the kept widget reaches it.
        QElapsedTimer clock;
        clock.start();
        // The slide is sampled about every 20 ms, because a balloon that covers the widget only on
        // its way in would not be seen from its resting place. The time limit ends the loop if the
        // balloon does not arrive, and the comparison after it then fails.
        do {
            if (below)
                QCOMPARE(main.childAt(area.center()), kept.data());
            QTest::qWait(20);
        } while (balloon->y() != rest && clock.elapsed() < 5000);
        QCOMPARE(balloon->y(), rest);
        if (below)
            QCOMPARE(main.childAt(area.center()), kept.data());
        // At rest it shows whole: the close button takes a click.
        UIButton *close = closeButtonOf(balloon);
        // childAt() gives the topmost child at a point, so this holds only when the balloon is
        // neither cut off there nor covered by something else.
        QCOMPARE(main.childAt(close->mapTo(&main, close->rect().center())), close);
        QPointer<UIBalloonAlertView> guard(balloon);
        press(close);
        flushDeletes();
        QVERIFY(guard.isNull());
        // In the row where the widget was destroyed the guard is already null, and deleting null
        // does nothing.
        delete kept;
    }

    void keptClearWidgetMovesBalloonsShownBefore_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rest");
        // The balloons' column on this window lies from x 445 to 694.
        QTest::newRow("shown after them") << "show" << 55;
        QTest::newRow("moved into their column") << "move" << 55;
        QTest::newRow("grown down") << "grow" << 105;
        QTest::newRow("hidden again") << "hide" << 0;
    }
    // A page whose buttons are kept clear comes after balloons raised on
    // another page: the balloons already shown move below its buttons, keep
    // their order, and leave the buttons' clicks to the buttons.
    void keptClearWidgetMovesBalloonsShownBefore()
    {
        QFETCH(QString, change);
        QFETCH(int, rest);
        MainView main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The button is added after the window was shown, and Qt leaves such a child hidden until
        // show() is called on it. The rows "show" and "move" rely on that.
        auto *kept = new QPushButton(QStringLiteral("Print"), &main);
        // In the "move" row it starts at x 10 to 159, outside the balloons' column, so that only
        // the later move brings it in.
        kept->setGeometry(change == QLatin1String("move") ? QRect(10, 10, 150, 40) : QRect(600, 10, 150, 40));
        // Shown from the start where it changes in place.
        const bool shown = change == QLatin1String("grow") || change == QLatin1String("hide");
        if (shown)
            kept->show();
        UIBalloonAlertView::keepClear(kept);
        const int before = shown ? 55 : 0;
        UIBalloonAlertView::showMessage(QStringLiteral("older"), 0, 60000, true, 14);
        UIBalloonAlertView *older = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(older->y(), before);
        UIBalloonAlertView::showMessage(QStringLiteral("newer"), 1, 60000, true, 14);
        UIBalloonAlertView *newer = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(newer->y(), before);
        // The newest balloon takes the top place and pushes the older one down by its own height.
        // The test waits for both to rest before the change, so that the movement seen afterwards
        // comes from the change alone.
        QTRY_COMPARE(older->y(), before + newer->height());

        if (change == QLatin1String("show") || change == QLatin1String("move"))
            kept->show();
        if (change == QLatin1String("move"))
            kept->move(600, 10);
        if (change == QLatin1String("grow"))
            kept->setGeometry(600, 10, 150, 90);
        if (change == QLatin1String("hide"))
            kept->hide();
        QTRY_COMPARE(newer->y(), rest);
        // Compared without waiting: both balloons have to move together and keep their distance,
        // so the older one is in place when the newer one arrives.
        QCOMPARE(older->y(), rest + newer->height());
        // With the button hidden there is nothing left to click, so the rest applies to the other
        // rows only.
        if (change == QLatin1String("hide"))
            return;
        const QPoint centre = kept->geometry().center();
        QCOMPARE(main.childAt(centre), kept);
        QSignalSpy clicked(kept, &QPushButton::clicked);
        QTest::mouseClick(main.windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_COMPARE(clicked.size(), 1);
        // Shown whole: its close button takes a click.
        UIButton *close = closeButtonOf(newer);
        QCOMPARE(main.childAt(close->mapTo(&main, close->rect().center())), close);
    }

    // A balloon kept clear of a widget while it slides in ends below it when
    // the widget moves on the way.
    void keptClearWidgetMovingDuringTheSlide()
    {
        MainView main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        auto *kept = new QPushButton(QStringLiteral("Mail"), &main);
        kept->setGeometry(600, 10, 150, 40);
        kept->show();
        UIBalloonAlertView::keepClear(kept);
        UIBalloonAlertView::showMessage(QStringLiteral("sliding"), 0, 60000, true, 14);
        UIBalloonAlertView *balloon = UIBalloonAlertView::balloons().last();
        // Moved right after showMessage(), while the balloon is on its way to 10 + 40 + 5 = 55.
        // The button's new place ends at row 109 - 10 = 99, so the balloon's goal has to change to
        // 105.
        kept->move(600, 60);
        QTRY_COMPARE(balloon->y(), 105);
        // Waits past the length of a slide, so that a movement still aimed at the old goal would
        // show itself by pulling the balloon away again.
        QTest::qWait(600);
        QCOMPARE(balloon->y(), 105);
        QCOMPARE(main.childAt(kept->geometry().center()), kept);
    }

    void balloonLetsThePointerThrough_data()
    {
        QTest::addColumn<QString>("act");
        QTest::newRow("click on a button") << "button";
        QTest::newRow("click into a text field") << "field";
        QTest::newRow("click on a check box") << "check";
        QTest::newRow("double click on a word") << "double";
        QTest::newRow("wheel on a spin box") << "wheel";
        QTest::newRow("click on the close mark") << "close";
    }
    // A balloon shows over a page's controls: a click, a double click or a
    // turn of the wheel on it reaches the control below as if the balloon
    // were not there, and the balloon stays for its time. Only its close
    // mark takes a click of its own.
    void balloonLetsThePointerThrough()
    {
        QFETCH(QString, act);
        MainView main;
        // Within the balloon's column, from x 445 to 694, at the top.
        auto *button = new QPushButton(QStringLiteral("Save"), &main);
        button->setGeometry(460, 30, 100, 30);
        auto *field = new QLineEdit(QStringLiteral("Bori"), &main);
        field->setGeometry(570, 30, 100, 30);
        // The cursor starts at the front so that a click in the middle of the field moves it. The
        // check for a position above 0 then shows that the field got the place of the click and
        // not only the focus.
        field->setCursorPosition(0);
        auto *check = new QCheckBox(QStringLiteral("Fasting"), &main);
        check->setGeometry(460, 70, 100, 25);
        auto *spin = new QSpinBox(&main);
        spin->setGeometry(570, 70, 100, 25);
        auto *underClose = new QPushButton(QStringLiteral("x"), &main);
        // Lies right under the balloon's close mark. Its click count stays 0 in all rows, which
        // shows that the mark does not pass its click on.
        underClose->setGeometry(665, 0, 30, 26);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The text is long enough to make a balloon tall enough for both rows of controls. The
        // loop below checks that it covers them, since a control left uncovered would get its
        // clicks without the balloon's help.
        UIBalloonAlertView::showMessage(
            QStringLiteral("Another program has the Kanoro database open, so nothing was saved."), 1, 60000, false, 14);
        QPointer<UIBalloonAlertView> balloon = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(balloon->y(), 0);
        for (QWidget *control : { (QWidget *)button, (QWidget *)field, (QWidget *)check, (QWidget *)spin })
            QVERIFY2(balloon->geometry().contains(control->geometry()), qPrintable(placeOf(balloon)));
        UIButton *close = closeButtonOf(balloon);
        const QPoint closeCentre = close->mapTo(&main, close->rect().center());
        QVERIFY(underClose->geometry().contains(closeCentre));
        QSignalSpy clicked(button, &QPushButton::clicked);
        QSignalSpy underCloseClicked(underClose, &QPushButton::clicked);
        QWindow *window = main.windowHandle();
        const auto centre = [](const QWidget *w) { return w->geometry().center(); };

        if (act == QLatin1String("button")) {
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(button));
            QTRY_COMPARE(clicked.size(), 1);
        } else if (act == QLatin1String("field")) {
            // Makes sure that the focus is not on the field already, or finding it there after the
            // click would prove nothing.
            QVERIFY(main.focusWidget() != field);
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(field));
            QCOMPARE(main.focusWidget(), field);
            QVERIFY(field->cursorPosition() > 0);
        } else if (act == QLatin1String("check")) {
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(check));
            QTRY_VERIFY(check->isChecked());
        } else if (act == QLatin1String("double")) {
            QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, centre(field));
            QTRY_COMPARE(field->selectedText(), QStringLiteral("Bori"));
        } else if (act == QLatin1String("wheel")) {
            const QPoint at = centre(spin);
            // An angle of 120 is one notch of a common wheel, which raises the spin box by one
            // step from 0 to 1. The event goes to the window, so that the balloon is the first
            // widget met at that point.
            QWheelEvent wheel(at, main.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window, &wheel);
            QCOMPARE(spin->value(), 1);
        } else {
            // The button below stays without a click, and the balloon is gone after the flush. The
            // row ends here because the checks after the branches expect the balloon to be still
            // there.
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, closeCentre);
            flushDeletes();
            QVERIFY(balloon.isNull());
            QCOMPARE(underCloseClicked.size(), 0);
            return;
        }
        QVERIFY(balloon && balloon->isVisible());
        QCOMPARE(underCloseClicked.size(), 0);
        QCOMPARE(clicked.size(), act == QLatin1String("button") ? 1 : 0);
    }

    // Two balloons shown close together may rest one partly over the other:
    // the close mark of the one below, seen through the one above, closes it.
    void closeMarkBelowAnotherBalloonTakesTheClick()
    {
        MainView main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        UIBalloonAlertView::showMessage(QStringLiteral("older"), 0, 60000, false, 14);
        QPointer<UIBalloonAlertView> older = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(older->y(), 0);
        UIBalloonAlertView::showMessage(QStringLiteral("newer"), 1, 60000, false, 14);
        QPointer<UIBalloonAlertView> newer = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(newer->y(), 0);
        QTRY_COMPARE(older->y(), 90);
        // Moved by hand from its resting place at 90 up to 40, so that its upper part, with the
        // close mark, lies under the newer balloon, which covers the rows from 0 to 89.
        older->move(older->x(), 40);
        UIButton *close = closeButtonOf(older);
        const QPoint mark = close->mapTo(&main, close->rect().center());
        // Checks the set-up: if the mark were outside the newer balloon, the click would reach it
        // directly and the test would say nothing.
        QVERIFY(newer->geometry().contains(mark));
        QTest::mouseClick(main.windowHandle(), Qt::LeftButton, Qt::NoModifier, mark);
        flushDeletes();
        QVERIFY(older.isNull());
        QVERIFY(newer && newer->isVisible());
    }

    // With the pointer over it the balloon lets the page show through, so a
    // click through it is aimed at what one sees; on its close mark, or
    // once the pointer has left, it shows whole.
    void balloonShowsThePageUnderThePointer()
    {
        MainView main;
        auto *tab = new QPushButton(QStringLiteral("List Management"), &main);
        tab->setGeometry(470, 20, 200, 40);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QWindow *window = main.windowHandle();
        // The pointer may have been left anywhere by an earlier test. It is first put at a place
        // away from the column, so that the balloon starts out solid.
        QTest::mouseMove(window, QPoint(100, 300));
        UIBalloonAlertView::showMessage(
            QStringLiteral("Another program has the Kanoro database open, so nothing was saved."), 1, 60000, false, 14);
        UIBalloonAlertView *balloon = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(balloon->y(), 0);
        QVERIFY(!balloon->isSeeThrough());
        QTest::mouseMove(window, tab->geometry().center());
        QTRY_VERIFY(balloon->isSeeThrough());
        main.grab().save(TestPaths::artifactDir() + QStringLiteral("/balloon_under_the_pointer.png"));
        UIButton *close = closeButtonOf(balloon);
        // The mark lies inside the balloon, so going there and back shows that the state follows
        // the place within the balloon, and not only entering and leaving it.
        QTest::mouseMove(window, close->mapTo(&main, close->rect().center()));
        QTRY_VERIFY(!balloon->isSeeThrough());
        QTest::mouseMove(window, balloon->geometry().center());
        QTRY_VERIFY(balloon->isSeeThrough());
        QTest::mouseMove(window, QPoint(100, 300));
        QTRY_VERIFY(!balloon->isSeeThrough());
    }

    // The longest messages the program says, in both languages, on windows
    // of the sizes that show them at 1024 x 768: each comes to rest with its
    // bottom edge inside its window and every word shown; one after another,
    // the newest shows whole and so does each one still shown. The pictures
    // are for people to look at.
    void longMessagesStayWholeInTheirWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("dialog"); // else the main window
        QTest::addColumn<QString>("what"); // "start", "skipped" or "several"
        // Each language gets five rows: the start message in the main window and in the small
        // dialog, the skipped lines in the import dialog, and a run of several messages in each of
        // the two larger windows.
        for (const char *language : { "en_US", "ko_KR" }) {
            QTest::addRow("%s, main window, longest start message", language)
                << language << QSize(1024, 768) << false << "start";
            QTest::addRow("%s, main window, several", language) << language << QSize(1024, 768) << false << "several";
            QTest::addRow("%s, import dialog, skipped lines", language)
                << language << QSize(445, 553) << true << "skipped";
            QTest::addRow("%s, import dialog, several", language) << language << QSize(445, 553) << true << "several";
            QTest::addRow("%s, confirmation dialog, longest start message", language)
                << language << QSize(445, 297) << true << "start";
        }
    }
    void longMessagesStayWholeInTheirWindow()
    {
        QFETCH(QString, language);
        QFETCH(QSize, window);
        QFETCH(bool, dialog);
        QFETCH(QString, what);
        // Has to come before the messages are made, as they are translated when they are put
        // together. It is a named local, so the language lasts until the test ends.
        const Language shown(language);
        QVERIFY(shown.loaded());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        MainView main;
        main.setGeometry(QRect(screen.topLeft(), dialog ? QSize(800, 600) : window));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Declared after the main window and so destroyed before it. The test does not close the
        // dialog, because closing would delete it while this pointer still owns it.
        std::unique_ptr<UIDialog> open;
        if (dialog) {
            open = std::make_unique<UIDialog>();
            open->resize(window);
            open->show();
            QVERIFY(QTest::qWaitForWindowExposed(open.get()));
        }
        QWidget *host = dialog ? static_cast<QWidget *>(open.get()) : &main;
        QStringList messages;
        // The two conditions overlap on purpose: "start" gives the first message, "skipped" the
        // second, and "several" passes both and gets two more below, four in all.
        if (what != QLatin1String("skipped"))
            messages << longestStartMessage();
        if (what != QLatin1String("start"))
            messages << longestSkippedNotice();
        if (what == QLatin1String("several")) {
            // An answer of the agent with an error code, as the popup code reads it. Going through
            // the verdict gives the text the program itself would show for it.
            QJsonObject refused { { "return", QJsonObject { { "code", "db002" } } } };
            messages << PopupHandler::textOf(PopupHandler::verdictFor(&refused, QStringLiteral("addGlucose")))
                     << QCoreApplication::translate("PopupHandler", "AGENT_NOT_ANSWERED_MAY_BE_STORED");
        }
        for (const QString &message : qAsConst(messages)) {
            UIBalloonAlertView::showMessage(message, 1, 60000, false, 14);
            UIBalloonAlertView *newest = UIBalloonAlertView::balloons().last();
            QCOMPARE(newest->parentWidget(), host);
            QTRY_COMPARE(newest->y(), 0);
            // All balloons still shown are checked after each new message, since it is the new one
            // that pushes the others down. A balloon that no longer fits may have left, so their
            // number is not checked.
            for (UIBalloonAlertView *balloon : UIBalloonAlertView::balloons()) {
                QVERIFY2(host->rect().contains(balloon->geometry()), qPrintable(placeOf(balloon)));
                QVERIFY2(screen.contains(QRect(balloon->mapToGlobal(QPoint()), balloon->size())),
                    qPrintable(placeOf(balloon)));
                QLabel *text = ShownText::wrappedLabel(balloon);
                QVERIFY(text && balloon->rect().contains(text->geometry()));
                // A filled tool tip would mean that the text had been cut, as in
                // overlongMessageShowsWholeInItsTip. The messages here have to fit without that.
                QVERIFY2(ShownText::showsWhole(text) && balloon->toolTip().isEmpty(), qPrintable(balloon->text()));
                // The balloon may use smaller letters to fit a long text, but not below 12 pixels.
                QVERIFY(text->font().pixelSize() >= 12);
            }
        }
        QCOMPARE(UIBalloonAlertView::balloons().last()->text(), messages.last());
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_");
        savePicture(host, QStringLiteral("balloon_long_") + tag + QStringLiteral(".png"));
    }

    // A message longer than even the widest balloon in small letters holds on
    // its window: as much as fits, cut after a word, and the whole of it in
    // the balloon's tool tip.
    void overlongMessageShowsWholeInItsTip()
    {
        MainView main;
        main.show();
        UIDialog dialog;
        dialog.resize(445, 297);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // One arg() call replaces every %1 in the string, so the single 7 fills all 60 sentences.
        const QString message = QStringLiteral("Line %1 was skipped: it could not be read. ").repeated(60).arg(7);
        UIBalloonAlertView::showMessage(message, 1, 60000, false, 14);
        UIBalloonAlertView *balloon = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(balloon->y(), 0);
        QVERIFY2(dialog.rect().contains(balloon->geometry()), qPrintable(placeOf(balloon)));
        QLabel *text = ShownText::wrappedLabel(balloon);
        QVERIFY(text && balloon->rect().contains(text->geometry()) && ShownText::showsWhole(text));
        // The label ends in an ellipsis and still counts as showing all of its own, shortened
        // text. The full message is found in the tool tip alone.
        QVERIFY(text->text().endsWith(QChar(0x2026)));
        QCOMPARE(ShownText::toolTip(balloon->toolTip()), message);
        savePicture(&dialog, QStringLiteral("balloon_overlong.png"));
    }

    // A window made smaller keeps no balloon running out of it: one that no
    // longer fits leaves.
    void balloonsLeaveAWindowMadeTooSmall()
    {
        MainView main;
        main.move(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        UIBalloonAlertView::showMessage(QStringLiteral("older"), 0, 60000, false, 14);
        QPointer<UIBalloonAlertView> older = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(older->y(), 0);
        UIBalloonAlertView::showMessage(QStringLiteral("newer"), 0, 60000, false, 14);
        QPointer<UIBalloonAlertView> newer = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(older->y(), 90);
        // The newer balloon covers the rows from 0 to 89 and fits into a height of 150. The older
        // one would need 90 + 90 = 180, so it has to go.
        main.resize(800, 150);
        QTRY_VERIFY(older.isNull());
        QVERIFY(newer && newer->isVisible() && main.rect().contains(newer->geometry()));
        // The balloon must also be off the list, as a later message would otherwise push something
        // that no longer exists.
        QCOMPARE(UIBalloonAlertView::balloons(), QList<UIBalloonAlertView *> { newer.data() });
    }

    // With the pointer over it the balloon lets the page show through its
    // frame, and its words keep their contrast: the page's own text below
    // does not run into them.
    void balloonTextReadableUnderThePointer_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("yellow, English")
            << 0 << "Another program has the Kanoro database open, so nothing was saved. Save again once it is closed.";
        QTest::newRow("red, Korean") << 1
                                     << QString::fromUtf8(
                                            "다른 프로그램이 Kanoro 데이터베이스를 열고 있어서 아무것도 "
                                            "저장되지 않았습니다. 그 프로그램을 닫은 후 다시 저장하세요.");
    }
    void balloonTextReadableUnderThePointer()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        MainView main;
        // Black text fills the whole area behind the balloon, which is the hardest case: wherever
        // the frame lets the page through, dark strokes could run into the words.
        auto *page = new QLabel(QStringLiteral("Bella 120 mg/dL before a meal, 7:40 AM. ").repeated(40), &main);
        page->setWordWrap(true);
        page->setStyleSheet(QStringLiteral("color: #000000; font: 16px;"));
        page->setGeometry(400, 0, 400, 300);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QWindow *window = main.windowHandle();
        QTest::mouseMove(window, QPoint(100, 500));
        UIBalloonAlertView::showMessage(text, type, 60000, false, 14);
        UIBalloonAlertView *balloon = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(balloon->y(), 0);
        QLabel *label = ShownText::wrappedLabel(balloon);
        QVERIFY(label);
        const QRect words(label->mapTo(&main, QPoint()), label->size());
        // Taken while the pointer is away and the balloon is solid. This picture tells which
        // pixels are words, and serves as the measure for the second one.
        const QImage whole = main.grab(balloon->geometry()).toImage();
        QTest::mouseMove(window, words.center());
        QTRY_VERIFY(balloon->isSeeThrough());
        const QImage through = main.grab(balloon->geometry()).toImage();
        savePicture(&main, QStringLiteral("balloon_readable_under_the_pointer_%1.png").arg(type));
        // Both pictures start at the balloon's corner, so the label's place in the window is moved
        // back by the balloon's position. With the balloon at x 445, a label at x 465 starts at x
        // 20 in the picture.
        const QRect inside = words.translated(-balloon->pos());
        const double before = wordContrast(whole, whole, inside);
        const double after = wordContrast(whole, through, inside);
        QVERIFY2(before > 100, qPrintable(QString::number(before)));
        // A contrast of 150 while solid has to be at least 135 with the page showing through.
        QVERIFY2(after >= 0.9 * before, qPrintable(QStringLiteral("%1 of %2").arg(after).arg(before)));
        // What a click would reach shows: the page's text through the frame.
        int changed = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x)
                changed += qAbs(qGray(whole.pixel(x, y)) - qGray(through.pixel(x, y))) > 60;
        }
        QVERIFY2(changed > 200, qPrintable(QString::number(changed)));
    }

    void sameMessageShownOnce_data()
    {
        QTest::addColumn<int>("firstMs");
        QTest::addColumn<int>("againMs");
        QTest::newRow("said again for as long") << 12000 << 12000;
        QTest::newRow("said again for longer") << 2000 << 12000;
        QTest::newRow("said again for less") << 12000 << 2000;
    }
    // Each action that meets the same trouble says it again: one balloon
    // shows it, at its place, for the longer time from the last saying;
    // other messages still stack below it.
    void sameMessageShownOnce()
    {
        QFETCH(int, firstMs);
        QFETCH(int, againMs);
        MainView main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Made before the first message so that it notes all three sayings, although they share
        // one balloon.
        BalloonLog log;
        const QString text
            = QStringLiteral("Another program is writing to the Kanoro database, so nothing was changed.");
        UIBalloonAlertView::showMessage(text, 1, firstMs, false, 14);
        UIBalloonAlertView *balloon = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(balloon->y(), 0);
        for (int i = 0; i < 2; ++i)
            UIBalloonAlertView::showMessage(text, 1, againMs, false, 14);
        QCOMPARE(UIBalloonAlertView::balloons(), QList<UIBalloonAlertView *> { balloon });
        // Saying a message again can lengthen its time but does not shorten it: 2000 and then
        // 12000 gives 12000, and so does 12000 and then 2000.
        QCOMPARE(balloon->durationMs(), qMax(firstMs, againMs));
        QCOMPARE(log.messages(), (QStringList { text, text, text }));
        // Leaves time for a slide, so that a repeat that pushed the balloon down or started it
        // again from above would be noticed.
        QTest::qWait(600);
        QCOMPARE(balloon->y(), 0);
        QVERIFY(main.rect().contains(balloon->geometry()));

        UIBalloonAlertView::showMessage(QStringLiteral("another message"), 0, 2000, false, 14);
        QCOMPARE(UIBalloonAlertView::balloons().size(), 2);
        QTRY_COMPARE(balloon->y(), UIBalloonAlertView::balloons().last()->height());
        // On an open dialog the message is said where the user looks.
        auto *dialog = new UIDialog;
        dialog->resize(400, 300);
        dialog->show();
        // The same text on another window is no repeat: the dialog gets a balloon of its own,
        // which makes three.
        UIBalloonAlertView::showMessage(text, 1, againMs, false, 14);
        QCOMPARE(UIBalloonAlertView::balloons().size(), 3);
        QCOMPARE(UIBalloonAlertView::balloons().last()->parentWidget(), dialog);
        dialog->close();
        flushDeletes();

        // A balloon closed or at its end is no copy: the message is shown anew.
        qDeleteAll(UIBalloonAlertView::balloons());
        UIBalloonAlertView::showMessage(QStringLiteral("short"), 0, 20, false, 14);
        QPointer<UIBalloonAlertView> first = UIBalloonAlertView::balloons().last();
        QTRY_VERIFY(first.isNull());
        UIBalloonAlertView::showMessage(QStringLiteral("short"), 0, 5000, false, 14);
        QPointer<UIBalloonAlertView> second = UIBalloonAlertView::balloons().last();
        // The closed balloon is not deleted yet, because nothing is flushed before the next
        // message. It still counts in the list, which is why two are expected, but the repeated
        // text must not revive it.
        press(closeButtonOf(second));
        UIBalloonAlertView::showMessage(QStringLiteral("short"), 0, 5000, false, 14);
        QCOMPARE(UIBalloonAlertView::balloons().size(), 2);
        QVERIFY(UIBalloonAlertView::balloons().last() != second.data());
        flushDeletes();
        QVERIFY(second.isNull());
        QCOMPARE(UIBalloonAlertView::balloons().size(), 1);
    }

    void laterAnswerTakesThePlace_data()
    {
        QTest::addColumn<QString>("subject"); // of what comes later; empty for a message of no answer
        QTest::addColumn<QString>("text"); // what it says; empty for nothing
        QTest::addColumn<bool>("replaced");
        // The same words as the refusal shown first. The row that uses them checks that a second
        // refusal replaces the first with a new balloon, even though a repeated text would
        // otherwise keep the old one.
        const QString refused = QStringLiteral("Another program has the Kanoro database open, so nothing was saved.");
        const QString addGlucose = QStringLiteral("addGlucose"), getLogbook = QStringLiteral("getLogbook1");
        QTest::newRow("stored on retry, said") << addGlucose << "Blood glucose data added" << true;
        QTest::newRow("stored on retry, nothing said") << addGlucose << QString() << true;
        QTest::newRow("refused again") << addGlucose << refused << true;
        QTest::newRow("another command's answer") << getLogbook << "No response from server." << false;
        QTest::newRow("another command's silence") << getLogbook << QString() << false;
        QTest::newRow("a message of no answer") << QString() << "Enter insulin amount." << false;
        // The refusal was said inside an answer to addGlucose held within one to setTestschedule.
        QTest::newRow("the enclosing answer's subject") << QString("setTestschedule") << QString() << false;
    }
    // What a page says of an answer replaces what it said of the last one to
    // the same subject: a refusal a retry stored goes at once, the new
    // message takes the top, and what concerns other subjects stays.
    void laterAnswerTakesThePlace()
    {
        QFETCH(QString, subject);
        QFETCH(QString, text);
        QFETCH(bool, replaced);
        MainView main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QString refusedText
            = QStringLiteral("Another program has the Kanoro database open, so nothing was saved.");
        // Shown outside any answer, so it belongs to no subject and has to outlast every row.
        UIBalloonAlertView::showMessage(QStringLiteral("Enter a glucose value."), 0, 60000, false, 14);
        QPointer<UIBalloonAlertView> other = UIBalloonAlertView::balloons().last();
        {
            // An Answer marks the messages shown during its lifetime with its subject. Both are
            // named locals because a temporary would end on its own line. Of two nested ones the
            // inner subject alone counts, as the check of answers() shows.
            const UIBalloonAlertView::Answer answer(QStringLiteral("setTestschedule"));
            const UIBalloonAlertView::Answer nested(QStringLiteral("addGlucose"));
            UIBalloonAlertView::showMessage(refusedText, 1, 60000, false, 14);
        }
        QPointer<UIBalloonAlertView> refusal = UIBalloonAlertView::balloons().last();
        QCOMPARE(refusal->answers(), QStringList { "addGlucose" });
        QTRY_COMPARE(refusal->y(), 0);
        {
            // This scope stands for a later answer. For the same subject the old refusal goes even
            // if nothing is said within the scope, as in the row of a retry that stored without a
            // word.
            const UIBalloonAlertView::Answer answer(subject);
            if (!text.isEmpty())
                UIBalloonAlertView::showMessage(text, 2, 2000, false, 14);
        }
        // Checked before the flush: a replaced balloon leaves the list at once, so that it takes
        // no place in the stack, and its object is deleted afterwards.
        QCOMPARE(UIBalloonAlertView::balloons().contains(refusal.data()), !replaced);
        QVERIFY(UIBalloonAlertView::balloons().contains(other.data()));
        flushDeletes();
        QCOMPARE(refusal.isNull(), replaced);
        QVERIFY(!other.isNull());
        if (!text.isEmpty()) {
            UIBalloonAlertView *later = UIBalloonAlertView::balloons().last();
            QCOMPARE(later->text(), text);
            QVERIFY(later != refusal.data());
            QTRY_COMPARE(later->y(), 0);
            QCOMPARE(later->answers(), subject.isEmpty() ? QStringList() : QStringList { subject });
        }
        // Outside any answer, messages belong to none.
        UIBalloonAlertView::showMessage(QStringLiteral("plain"), 0, 2000, false, 14);
        QCOMPARE(UIBalloonAlertView::balloons().last()->answers(), QStringList());
    }

    void balloonsStackAndExpire()
    {
        MainView main;
        main.show();
        // The times are chosen so that the older balloon ends first. It starts earlier and lasts
        // 1600 ms, against 2200 ms for the one that comes after it.
        UIBalloonAlertView::showMessage(QStringLiteral("older"), 0, 1600, false, 14);
        UIBalloonAlertView *older = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(older->y(), 0);
        UIBalloonAlertView::showMessage(QStringLiteral("newer"), 1, 2200, false, 14);
        UIBalloonAlertView *newer = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(newer->y(), 0);
        QCOMPARE(older->y(), 90);

        QPointer<UIBalloonAlertView> olderGuard(older);
        QPointer<UIBalloonAlertView> newerGuard(newer);
        QTRY_VERIFY(olderGuard.isNull());
        QVERIFY(!newerGuard.isNull()); // each by its own duration
        QTRY_VERIFY(newerGuard.isNull());
    }

    // A test reads each message, with a window or without, after its balloon is gone.
    void messageLogKeepsGoneBalloons()
    {
        {
            // Declared before the window, so it is destroyed after it and covers everything shown
            // within this block.
            BalloonLog log;
            UIBalloonAlertView::showMessage(QStringLiteral("no window"), 0, 20, false, 14);
            MainView main;
            main.show();
            UIBalloonAlertView::showMessage(QStringLiteral("shown"), 1, 20, true, 14);
            QCOMPARE(UIBalloonAlertView::balloons().size(), 2);
            QTRY_VERIFY(UIBalloonAlertView::balloons().isEmpty());
            QCOMPARE(log.messages(), (QStringList { "no window", "shown" }));
            QCOMPARE(log.last(), QStringLiteral("shown"));
        }
        // The log ended with its owner.
        UIBalloonAlertView::showMessage(QStringLiteral("after"), 0, 20, false, 14);
        // Showing a message after the log has gone must still work, so the log has to undo its
        // hold on the balloons when it ends.
        QCOMPARE(UIBalloonAlertView::balloons().size(), 1);
    }

    void balloonsShownTogetherRestNearlyTogether()
    {
        MainView main;
        main.show();
        UIBalloonAlertView::showMessage(QStringLiteral("a"), 0, 3000, false, 14);
        UIBalloonAlertView *a = UIBalloonAlertView::balloons().last();
        QTest::qWait(50);
        // The first one continues its slide from where the second finds it.
        const int aWhenBCame = a->y();
        UIBalloonAlertView::showMessage(QStringLiteral("b"), 0, 3000, false, 14);
        UIBalloonAlertView *b = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(b->y(), 0);
        QTRY_COMPARE(a->y(), aWhenBCame + 90);
        // Unless a loaded machine let the first slide end within those 50 ms,
        // the first balloon rests short of a full step below the second.
        if (aWhenBCame < 0)
            QVERIFY2(a->y() >= 0 && a->y() < 90, qPrintable(QString::number(a->y())));
    }

    void closingNewestLeavesOthers()
    {
        MainView main;
        main.show();
        UIBalloonAlertView::showMessage(QStringLiteral("first"), 0, 5000, false, 14);
        UIBalloonAlertView *first = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(first->y(), 0);
        UIBalloonAlertView::showMessage(QStringLiteral("second"), 0, 5000, false, 14);
        UIBalloonAlertView *second = UIBalloonAlertView::balloons().last();
        QTRY_COMPARE(second->y(), 0);
        QTRY_COMPARE(first->y(), 90);
        QPointer<UIBalloonAlertView> guard(second);
        // The gap at the top stays: the older balloon keeps its place at 90 and does not move up.
        // The wait that follows gives such a movement time to show.
        press(closeButtonOf(second));
        flushDeletes();
        QVERIFY(guard.isNull());
        QTest::qWait(100);
        QCOMPARE(first->y(), 90);
    }

    void balloonAttachesToDialogOrMainWindow()
    {
        MainView main;
        main.show();
        auto *dialog = new UIDialog;
        dialog->resize(400, 300);
        dialog->show();
        UIBalloonAlertView::showMessage(QStringLiteral("on the dialog"), 0, 5000, false, 14);
        UIBalloonAlertView *onDialog = UIBalloonAlertView::balloons().last();
        QCOMPARE(onDialog->parentWidget(), dialog);
        // The dialog's own width counts here: 400 - 250 - 5 = 145.
        QCOMPARE(onDialog->x(), 400 - 250 - 5);
        UIBalloonAlertView::showMessage(QStringLiteral("on the main window"), 0, 5000, true, 14);
        QCOMPARE(UIBalloonAlertView::balloons().last()->parentWidget(), &main);

        dialog->close();
        // The balloon goes with the dialog it sits on, which leaves only the one on the main
        // window.
        flushDeletes();
        QCOMPARE(UIBalloonAlertView::balloons().size(), 1);
    }

    void picture()
    {
        MainView main;
        main.resize(760, 480);
        auto *layout = new QVBoxLayout(&main);
        auto *caption = new QLabel(QStringLiteral("Waiting overlay (large, 45%) and balloon messages"));
        caption->setStyleSheet(QStringLiteral("color: #501c3b; font: bold 16px;"));
        layout->addWidget(caption, 0, Qt::AlignTop);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        UIBalloonAlertView::showMessage(QStringLiteral("Two readings were stored for Coco."), 2, 10000, false, 14);
        // The pauses let each slide end before the next message comes. Shown closer together, the
        // balloons would rest partly over one another, as balloonsShownTogetherRestNearlyTogether
        // shows.
        QTest::qWait(600);
        UIBalloonAlertView::showMessage(
            QStringLiteral("The meter did not answer. Plug it in again and retry."), 1, 10000, false, 14);
        QTest::qWait(600);
        UIBalloonAlertView::showMessage(QStringLiteral("Choose a pet first."), 0, 10000, false, 14);
        QTest::qWait(600);
        auto *overlay = new UIAlertView(4, QColor(0, 0, 4));
        overlay->setProgress(0.456f);
        // Five steps of 15 degrees turn the spinner by 75, a fixed amount, so the picture does not
        // depend on how long the overlay has been running.
        for (int i = 0; i < 5; ++i)
            overlay->rotate();
        overlay->showAlert();
        QApplication::processEvents();
        QVERIFY(QFile::exists(savePicture(&main, QStringLiteral("uikit_overlays.png"))));

        UIAlertView::dismissLast(); // the progress overlay would hide the next one
        flushDeletes();
        auto *dialog = new UIDialog;
        dialog->resize(560, 300);
        auto *dialogLayout = new QVBoxLayout(dialog);
        dialogLayout->setContentsMargins(0, 0, 0, 0);
        auto *bar = new UITitleBar;
        bar->setTitle(QStringLiteral("Meter download"));
        dialogLayout->addWidget(bar);
        dialogLayout->addStretch();
        dialog->show();
        // Made while the dialog is open, so it covers the dialog and appears in its picture.
        auto *spinner = new UIAlertView(3, Qt::red);
        spinner->showAlert();
        QApplication::processEvents();
        QVERIFY(QFile::exists(savePicture(dialog, QStringLiteral("uikit_dialog.png"))));
        dialog->close();
    }

private:
    // Owns the temporary settings made in initTestCase() and gives them up when the test object is
    // destroyed, after the last test.
    QScopedPointer<TempSettings> m_settings;
};

// Provides main(), which creates the application object and runs the slots above. The moc file is
// included after it because classes with Q_OBJECT are defined in this source file itself and no
// header brings in their meta-object code.
QTEST_MAIN(tst_Overlays)
#include "tst_overlays.moc"
