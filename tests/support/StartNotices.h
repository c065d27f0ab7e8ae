#pragma once

// What a person sees of the start notice and of the pages' notices.
#include "shell/ExitConfirmDialog.h"
#include "uikit/UiRecordNotice.h"

#include <QApplication>
#include <QList>
#include <QWidget>

// The dialogs of the start notice on screen now.
inline QList<ExitConfirmDialog *> shownDialogs()
{
    QList<ExitConfirmDialog *> shown;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<ExitConfirmDialog *>(w); dialog && dialog->isVisible())
            shown << dialog;
    }
    return shown;
}

// What the notices of a page say now.
inline QString shownNotices(const QWidget *page)
{
    QString said;
    for (const UiRecordNotice *notice : page->findChildren<UiRecordNotice *>())
        said += notice->isVisible() ? notice->text() : QString();
    return said;
}
