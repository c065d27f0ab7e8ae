#pragma once

#include <QString>

class UiHIconTextButton;

// The pink push button with an icon and no caption that the confirmation
// dialog and the settings page use for OK/Save and Cancel.
UiHIconTextButton *makeIconPushButton(const QString &iconPath);
