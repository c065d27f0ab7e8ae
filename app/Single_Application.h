#pragma once

#include <QApplication>
#include <QSharedMemory>
#include <QStringList>

// The application object with the single-instance guard: the first process
// creates a shared block under the key, a later one finds it and is only a
// second instance. The block also carries a small mailbox of text records
// from second instances to the first.
class Single_Application : public QApplication {
    Q_OBJECT

public:
    static constexpr int kBlockSize = 5000;

    Single_Application(int &argc, char **argv, const QString &key);
    ~Single_Application() override;

    bool sendMessage(const QString &message);

    bool isRunning = false;

signals:
    void messageAvailable(QStringList messages);

public slots:
    void checkForMessage();

private:
    QSharedMemory sharedMemory;
};
