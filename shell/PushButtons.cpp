/*
 * Builds the shared icon button without a parent; the caller's layout or widget must take it over.
 */
#include "PushButtons.h"

#include "uikit/UiHIconTextButton.h"

UiHIconTextButton *makeIconPushButton(const QString &iconPath)
{
    auto *button = new UiHIconTextButton(QStringLiteral(":/images/common/button/button_normal.png"),
        QStringLiteral(":/images/common/button/button_over.png"), true, false, nullptr);
    button->setIcon(iconPath);
    return button;
}
