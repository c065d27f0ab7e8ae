#pragma once

#include "uikit/UIDialog.h"

#include <QFont>
#include <QGenericArgument>

class QScrollArea;
class UiHIconTextButton;
namespace Ui {
class ExitConfirmDialog;
}

// The yes/no question: a message with OK, and Cancel unless the type is 1.
// The answer arrives only through the two signals; OK is followed by the
// cancel signal of the close, so cancel receivers must be harmless after OK.
class ExitConfirmDialog : public UIDialog {
    Q_OBJECT

public:
    ExitConfirmDialog(int type, const QString &title, const QString &text, QWidget *parent = nullptr);
    ~ExitConfirmDialog() override;

    UiHIconTextButton *okButton() const { return m_okButton; }
    UiHIconTextButton *cancelButton() const { return m_cancelButton; }
    QString text() const;
    void setText(const QString &text);
    // The font and width of one line of the message, for a caller that fits
    // a name or a file's text into it.
    QFont textFont() const;
    int textWidth();

signals:
    void onClickedOk(QGenericArgument arg);
    void onClickedCancel(QGenericArgument arg);

public slots:
    bool on_okButton_clicked();
    bool on_cancelButton_clicked();

    // Escape closes like the window's close button, so it too ends in
    // onClickedCancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    Ui::ExitConfirmDialog *ui;
    QGenericArgument m_argument;
    UiHIconTextButton *m_okButton = nullptr;
    UiHIconTextButton *m_cancelButton = nullptr;
    // The height the form gives; a long message adds to it.
    int m_formHeight = 0;
    // Holds the message: one taller than the screen scrolls.
    QScrollArea *m_textArea = nullptr;
};
