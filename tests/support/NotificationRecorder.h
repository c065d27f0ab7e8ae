#pragma once

#include "app/NotificationCenter.h"

#include <QList>
#include <QObject>
#include <QString>

// Records the posts of one notification that carries a bool.
class NotificationRecorder : public QObject {
    Q_OBJECT
public:
    explicit NotificationRecorder(const QString &name)
        : m_name(name)
    {
        NotificationCenter::addObserver(this, name, "hit(bool)");
    }
    ~NotificationRecorder() override { NotificationCenter::removeObserver(this, m_name); }
    QList<bool> posts;
public slots:
    void hit(bool value) { posts << value; }

private:
    QString m_name;
};

// Counts the posts of one notification that carries nothing.
class PostCounter : public QObject {
    Q_OBJECT
public:
    explicit PostCounter(const QString &name)
        : m_name(name)
    {
        NotificationCenter::addObserver(this, name, "hit()");
    }
    ~PostCounter() override { NotificationCenter::removeObserver(this, m_name); }
    int count = 0;
public slots:
    void hit() { ++count; }

private:
    QString m_name;
};
