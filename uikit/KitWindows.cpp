#include "KitWindows.h"

#include <QApplication>
#include <QWidget>
#include <cstring>

namespace KitWindows {

QWidget *openDialog()
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops) {
        if (w->inherits("UIDialog"))
            return w;
    }
    return nullptr;
}

QWidget *mainView()
{
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops) {
        if (std::strcmp(w->metaObject()->className(), "MainView") == 0)
            return w;
    }
    return nullptr;
}

QWidget *hostWindow(bool preferMainView)
{
    if (!preferMainView) {
        if (QWidget *dialog = openDialog())
            return dialog;
    }
    return mainView();
}

} // namespace KitWindows
