#pragma once

#include <QString>

class QWidget;
class UiHIconTextButton;

// The buttons the export and import dialogs share.
namespace ExchangeButtons {

// The "Browse" button beside a path field.
UiHIconTextButton *folderButton(const QString &text, QWidget *parent);
// The large button of a dialog, an icon on the common button face.
UiHIconTextButton *iconButton(const QString &icon, QWidget *parent);

} // namespace ExchangeButtons
