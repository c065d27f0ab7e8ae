#include "UiRecordNotice.h"

#include <QEvent>

UiRecordNotice::UiRecordNotice(QWidget *page)
    : QLabel(page)
{
    setObjectName(QStringLiteral("recordNotice"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setText(noticeText());
    setStyleSheet(QStringLiteral("QLabel, QLabel:disabled { color: #501c3b; background-color: #ffffff;"
                                 " border: 1px solid #ce93b1; border-radius: 4px; padding: 6px; font-size: 13px; }"));
    hide();
    page->installEventFilter(this);
}

QString UiRecordNotice::noticeText()
{
    return tr("RECORD_NOT_LOADED");
}

void UiRecordNotice::showNotice()
{
    place();
    raise();
    show();
}

bool UiRecordNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

void UiRecordNotice::place()
{
    const QWidget *page = parentWidget();
    const int width = qMax(200, qMin(page->width() - 40, 640));
    const int height = heightForWidth(width);
    const int shown = height > 0 ? height : sizeHint().height();
    // Over the middle of the page, where the closed fields are.
    setGeometry((page->width() - width) / 2, (page->height() - shown) / 2, width, shown);
}
