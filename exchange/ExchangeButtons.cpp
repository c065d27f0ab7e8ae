/*
 * Makes each button as a new UiHIconTextButton on fixed image resources, gives it the caller's
 * text or icon and returns it. No signal is connected here, so the caller has to do that.
 */
#include "ExchangeButtons.h"

#include "uikit/UiHIconTextButton.h"

namespace ExchangeButtons {

UiHIconTextButton *folderButton(const QString &text, QWidget *parent)
{
    auto *button = new UiHIconTextButton(QStringLiteral(":/images/data_management/fileLocation_normal.png"),
        QStringLiteral(":/images/data_management/fileLocation_over.png"), false, true, parent);
    button->setText(text, 16);
    button->setTextStyleSheet(QStringLiteral("color: #4e5258; font: 17px;"));
    button->setOverTextStyleSheet(QStringLiteral("color: #ffffff; font: 17px;"));
    // The constructor call passes only the normal and hover images, so the disabled look is set
    // apart from it, image and text colour together.
    button->disabledImage = QStringLiteral(":/images/data_management/fileLocation_disabled.png");
    button->setDisabledTextStyleSheet(QStringLiteral("color: #7c8087; font: 17px;"));
    return button;
}

UiHIconTextButton *iconButton(const QString &icon, QWidget *parent)
{
    auto *button = new UiHIconTextButton(QStringLiteral(":/images/common/button/button_normal.png"),
        QStringLiteral(":/images/common/button/button_over.png"), true, false, parent);
    button->setIcon(icon);
    return button;
}

} // namespace ExchangeButtons
