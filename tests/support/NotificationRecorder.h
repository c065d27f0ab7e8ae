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
