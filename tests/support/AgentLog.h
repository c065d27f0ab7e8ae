#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// The agent's log beside its database, from the moment this is made: a test
// waits for a line the agent writes there (its stop beginning, say).
class AgentLog {
public:
    explicit AgentLog(const QString &databaseFile)
        : m_path(QFileInfo(databaseFile).absoluteDir().filePath(QStringLiteral("kanoro_agent.log")))
        , m_from(QFileInfo(m_path).size())
    {
    }

    // Whether the agent wrote the text since.
    bool says(const QString &text) const { return since().contains(text); }

    // What the agent wrote since, at most its last `chars` characters: for a
    // failure's message, where another agent wrote the lines before.
    QString since(int chars = -1) const
    {
        QFile log(m_path);
        if (!log.open(QIODevice::ReadOnly) || !log.seek(m_from))
            return QString();
        const QString text = QString::fromUtf8(log.readAll());
        return chars < 0 ? text : text.right(chars);
    }

private:
    QString m_path;
    qint64 m_from;
};
