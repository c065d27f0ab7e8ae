// Dialog base, title bar, waiting overlays and balloon messages.

#include "uikit/UIAlertView.h"
#include "uikit/UIBalloonAlertView.h"
#include "uikit/UIDialog.h"
#include "uikit/UITitleBar.h"

#include <QApplication>
#include <QtTest>

// The real main window; the kit finds it by its class name.
#include "shell/MainView.h"

class tst_Overlays : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        while (!UIAlertView::liveOverlays().isEmpty())
            UIAlertView::dismissLast();
        qDeleteAll(UIBalloonAlertView::balloons());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void withoutAnyWindow()
    {
        auto *overlay = new UIAlertView(3, Qt::red);
        overlay->showAlert();
        QVERIFY(!overlay->isVisible());
        QCOMPARE(UIAlertView::liveOverlays().size(), 1);
        UIAlertView::dismissLast();
        QVERIFY(UIAlertView::liveOverlays().isEmpty());
        UIAlertView::dismissLast();

        UIBalloonAlertView::showMessage(QStringLiteral("hello"), 0, 20, false, 14);
        QCOMPARE(UIBalloonAlertView::balloons().size(), 1);
        QTRY_VERIFY(UIBalloonAlertView::balloons().isEmpty());
    }
};

QTEST_MAIN(tst_Overlays)
#include "tst_overlays.moc"
