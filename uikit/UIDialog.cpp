/*
 * Gives dialogs a centred start, deletion on close and overlays that follow their size.
 */
#include "UIDialog.h"

#include "KitWindows.h"

#include <QDebug>
#include <QResizeEvent>

UIDialog::UIDialog(QWidget *parent)
    : QDialog(parent)
{
    // The dialog deletes itself, also when exec returns, so create it with new and do not touch it
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
}

UIDialog::~UIDialog()
{
    qDebug() << this;
}

int UIDialog::exec()
{
    if (QWidget *main = KitWindows::mainView()) {
        const QRect client = main->rect();
        const QPoint topLeft = main->mapToGlobal(client.topLeft());
        const QPoint bottomRight = main->mapToGlobal(client.bottomRight());
        const int w = width();
        const int h = height();
        // Takes the middle of the main view's corners in screen coordinates: corners at x 100 and
        // 899 give 499, and a 300 wide dialog starts at 349.
        setGeometry((topLeft.x() + bottomRight.x()) / 2 - w / 2, (topLeft.y() + bottomRight.y()) / 2 - h / 2, w, h);
    }
    return QDialog::exec();
}

void UIDialog::centerOn(QWidget *widget)
{
    if (!widget)
        return;
    const float x = widget->x() + (widget->width() - width()) * 0.5f;
    const float y = widget->y() + (widget->height() - height()) * 0.5f;
    move(int(x), int(y));
}

void UIDialog::resizeEvent(QResizeEvent *event)
{
    // Only the overlays over this dialog: one over the main window covers
    // that window whatever size a dialog takes.
    for (QObject *child : children()) {
        if (child->isWidgetType() && child->inherits("UIAlertView"))
            static_cast<QWidget *>(child)->resize(event->size());
    }
    QDialog::resizeEvent(event);
}
