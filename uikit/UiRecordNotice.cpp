/*
 * A notice label that floats over a page, and a lock that disables a form while AgentTrouble
 * reports a lasting failure. The notice watches its page for resizes to stay centred and renews
 * its text when the trouble changes. The lock shows a notice of its own, but gives way while one
 * of the page's notices shows.
 */
#include "UiRecordNotice.h"

#include "app/AgentTrouble.h"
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
    // An explicit hide keeps the notice hidden when the page is shown, and isHidden() then tells
    // whether it is wanted, even on a page not on screen.
    hide();
    page->installEventFilter(this);
    connect(AgentTrouble::instance(), &AgentTrouble::changed, this, &UiRecordNotice::troubleChanged);
}

void UiRecordNotice::showNotice(LoadNotice::Stand stand)
{
    m_stand = stand;
    // The text comes before place(), which takes the height from it.
    setText(LoadNotice::text(m_subject, stand));
    place();
    raise();
    show();
}

bool UiRecordNotice::showFor(const QJsonObject *reply)
{
    const bool loaded = RecordReply::loaded(reply);
    showUnless(loaded);
    return loaded;
}

void UiRecordNotice::showUnless(bool loaded)
{
    if (loaded)
        hide();
    else
        showNotice(LoadNotice::Stand::Failed);
}

void UiRecordNotice::troubleChanged()
{
    if (isHidden())
        return;
    setText(LoadNotice::text(m_subject, m_stand));
    place();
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
    // A page 500 wide gives 460 and one 1000 wide gives 640; below 240 the width stays 200.
    const int width = qMax(200, qMin(page->width() - 40, 640));
    const int height = heightForWidth(width);
    const int shown = height > 0 ? height : sizeHint().height();
    // Over the middle of the page, where the closed fields are.
    setGeometry((page->width() - width) / 2, (page->height() - shown) / 2, width, shown);
}

UiStoreLock::UiStoreLock(QWidget *page, QWidget *form)
    : QObject(page)
    , m_form(form)
    , m_pageNotices(page->findChildren<UiRecordNotice *>(QString(), Qt::FindDirectChildrenOnly))
{
    // Made after the list of page notices was taken, so the lock's own notice is not in it.
    m_notice = new UiRecordNotice(page, LoadNotice::Subject::Store);
    for (UiRecordNotice *notice : qAsConst(m_pageNotices))
        notice->installEventFilter(this);
    connect(AgentTrouble::instance(), &AgentTrouble::changed, this, &UiStoreLock::follow);
    follow();
}

bool UiStoreLock::eventFilter(QObject *watched, QEvent *event)
{
    // Queued, so that follow() looks once the running code has finished hiding and showing
    // notices.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched != m_notice)
        QMetaObject::invokeMethod(this, &UiStoreLock::follow, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void UiStoreLock::follow()
{
    const bool lasts = AgentTrouble::instance()->lasts();
    if (lasts) {
        // WA_ForceDisabled marks a form disabled by its own setEnabled(false). Such a form is left
        // alone, so the lock will not enable it later.
        if (!m_locked && !m_form->testAttribute(Qt::WA_ForceDisabled)) {
            m_form->setEnabled(false);
            m_locked = true;
        }
        bool pageSays = false;
        for (const UiRecordNotice *notice : qAsConst(m_pageNotices))
            pageSays = pageSays || !notice->isHidden();
        if (pageSays)
            m_notice->hide();
        else
            m_notice->showNotice();
        return;
    }
    m_notice->hide();
    if (m_locked)
        m_form->setEnabled(true);
    m_locked = false;
}
