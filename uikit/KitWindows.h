#pragma once

class QWidget;

// The kit's overlays, balloons and dialogs find their windows by class name.
namespace KitWindows {
// The first top-level widget that is a "UIDialog" or derives from it.
QWidget *openDialog();
// The first top-level widget whose class is exactly "MainView".
QWidget *mainView();
// An open dialog, else the main window; null when neither exists.
QWidget *hostWindow(bool preferMainView = false);
} // namespace KitWindows
