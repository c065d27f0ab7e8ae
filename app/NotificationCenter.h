#pragma once

#include <QGenericArgument>
#include <QObject>
#include <QString>

// The process-wide, string-keyed observer table. An object registers one of
// its slots under a notification name; a post calls the slot of every entry
// under that name, newest entry first, with up to two arguments whose types
// must be exactly those the slots declare.
class NotificationCenter : public QObject {
    Q_OBJECT

public:
    static void addObserver(QObject *observer, const QString &name, const char *method);
    static void postNotification(QObject *sender, const QString &name, Qt::ConnectionType type = Qt::AutoConnection,
        QGenericArgument first = QGenericArgument(nullptr), QGenericArgument second = QGenericArgument(nullptr));
    // With a null method every entry of the observer under the name goes.
    static void removeObserver(QObject *observer, const QString &name, const char *method = nullptr);

private:
    NotificationCenter() = delete;
};
