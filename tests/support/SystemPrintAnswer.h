#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <utility>

// Answers the system print dialog with its print button once it shows, after
// running beforeAnswer with it. The dialog runs a loop of its own, so a timer
// looks for it from the moment this object is made.
class SystemPrintAnswer : public QObject {
public:
    explicit SystemPrintAnswer(std::function<void(QPrintDialog *)> beforeAnswer = {})
        : m_beforeAnswer(std::move(beforeAnswer))
    {
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, &SystemPrintAnswer::look);
        m_poll.start();
    }

    bool answered() const { return m_answered; }

private:
    void look()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *system = qobject_cast<QPrintDialog *>(widget);
            if (!system || !system->isVisible())
                continue;
            m_poll.stop();
            if (m_beforeAnswer)
                m_beforeAnswer(system);
            auto *buttons = system->findChild<QDialogButtonBox *>();
            QPushButton *printButton = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
            if (printButton)
                printButton->click();
            else
                system->accept();
            m_answered = true;
            return;
        }
    }

    std::function<void(QPrintDialog *)> m_beforeAnswer;
    QTimer m_poll;
    bool m_answered = false;
};
