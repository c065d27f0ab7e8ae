#include "UiRecordNotice.h"

#include "app/RecordReply.h"

#include <QEvent>

UiRecordNotice::UiRecordNotice(QWidget *page, LoadNotice::Subject subject)
    : QLabel(page)
    , m_subject(subject)
{
    setObjectName(QStringLiteral("recordNotice"));
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QLabel, QLabel:disabled { color: #501c3b; background-color: #ffffff;"
                                 " border: 1px solid #ce93b1; border-radius: 4px; padding: 6px; font-size: 13px; }"));
    hide();
    page->installEventFilter(this);
}

void UiRecordNotice::showNotice(LoadNotice::Stand stand)
{
    setText(LoadNotice::text(m_subject, stand));
    place();
    raise();
    show();
}

bool UiRecordNotice::showFor(const QJsonObject *reply)
{
    const bool loaded = RecordReply::loaded(reply);
    if (loaded)
        hide();
    else
        showNotice(LoadNotice::Stand::Failed);
    return loaded;
}

bool UiRecordNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden())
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
