#pragma once

#include "shell/ExitConfirmDialog.h"
#include "uikit/UiHIconTextButton.h"

#include <QApplication>
#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QtTest>

// Takes the addresses the application hands to the desktop (browser, file
// manager) so that a test neither starts programs nor misses what was asked.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    UrlCatcher()
    {
        for (const char *scheme : { "http", "https", "file", "mailto", "ftp" })
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
    }
    ~UrlCatcher() override
    {
        for (const char *scheme : { "http", "https", "file", "mailto", "ftp" })
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

// Counts the posts of one notification.
class NotificationCounter : public QObject {
    Q_OBJECT

public:
    int count = 0;

public slots:
    void posted() { ++count; }
};

// Answers the next confirmation dialog from inside its modal loop, with OK or
// by closing it, and keeps the question it saw. Stops when it goes.
class ConfirmationAnswerer : public QObject {
    Q_OBJECT

public:
    explicit ConfirmationAnswerer(bool ok)
        : m_ok(ok)
    {
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, &ConfirmationAnswerer::look);
        m_poll.start();
    }
    QString question;

private slots:
    void look()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<ExitConfirmDialog *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            m_poll.stop();
            question = dialog->text();
            if (m_ok)
                QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            else
                dialog->close();
            return;
        }
    }

private:
    QTimer m_poll;
    bool m_ok;
};
