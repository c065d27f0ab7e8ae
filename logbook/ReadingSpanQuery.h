#pragma once

#include <QDate>
#include <QObject>

// Asks the agent for the first and the last day of the current pet's
// readings, for a period that reads "All Data" and shows what that covers.
// Only the newest question is answered, and only while its pet is still the
// current one: a choice the user made since drops a late answer.
class ReadingSpanQuery : public QObject {
    Q_OBJECT

public:
    explicit ReadingSpanQuery(QObject *parent = nullptr);

    // An earlier question still out is dropped.
    void ask();
    void drop() { ++m_request; }

signals:
    // Never for a pet without readings, nor after a failed or late answer.
    void known(const QDate &from, const QDate &to);

private:
    quint64 m_request = 0;
};
