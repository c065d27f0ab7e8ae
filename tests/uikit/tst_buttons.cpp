// Image buttons.

#include "uikit/UIButton.h"

#include <QtTest>

class tst_Buttons : public QObject
{
    Q_OBJECT

private slots:
    void sizeFollowsLargestForeground()
    {
        UIButton button;
        QImage a(100, 80, QImage::Format_ARGB32);
        QImage b(120, 60, QImage::Format_ARGB32);
        button.setImage(a, 0);
        button.setImage(b, 1);
        QCOMPARE(button.minimumSize(), QSize(120, 80));
        QCOMPARE(button.maximumSize(), QSize(120, 80));
    }
};

QTEST_MAIN(tst_Buttons)
#include "tst_buttons.moc"
