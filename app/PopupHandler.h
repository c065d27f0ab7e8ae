#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// Turns an agent reply's "return"."code" into the balloon message that
// belongs to it and tells the caller whether to go on with the answer.
class PopupHandler : public QObject {
    Q_OBJECT

public:
    // What a reply calls for: a message (key and balloon type) or none, and
    // whether the caller goes on.
    struct Verdict {
        bool showMessage = false;
        const char *key = nullptr;
        int type = 0;
        bool result = true;
        int durationMs = 2000;
        // Added to the message: why the agent refused, where its code alone
        // does not tell (the record is gone, or changed since it was shown).
        const char *reasonKey = nullptr;
        // The agent's refusal to open its database (the reply's "return"
        // object), which names the file and why: told as the start tells it.
        QJsonObject refusal;
    };

    // What a refusal says of the record the command named.
    enum class RecordFate { Unchanged, ReadingRemoved, PetRemoved, OwnerRemoved, ReadingChanged };
    static RecordFate recordFateOf(const QJsonObject *reply);
    // Whether another user deleted the owner or pet a refusal names; then
    // checkReply loads the lists again.
    static bool ownerOrPetRemoved(const QJsonObject *reply);

    static PopupHandler *instance();

    bool checkReply(QJsonObject *reply, QString command);
    // The table's decision, without showing anything.
    static Verdict verdictFor(const QJsonObject *reply, const QString &command);
    // The message a verdict shows, translated and filled in.
    static QString textOf(const Verdict &verdict);
    // What a write that met StoreStop::DatabaseLost says, naming the file.
    static QString databaseLostText();
    // The folder, on the disk that holds the database, named where that disk
    // is full: where the user's links lead.
    static QString databaseDiskFolder();

    // The agent's code for a database file removed or replaced under it.
    static const char kDatabaseReplacedCode[];
    // The agent's code for a request that came while it stopped: nothing of
    // it was done, and sent again it reaches the agent started next.
    static const char kServiceStoppingCode[];

    // A write the database did not take, nothing of it stored: another
    // program held the database past the agent's wait, the disk is full, the
    // database file was removed or replaced under the agent, or the agent
    // was stopping.
    enum class StoreStop { None, DatabaseBusy, DiskFull, DatabaseLost, ServiceStopping };
    // Which of them a reply code names.
    static StoreStop storeStopOf(const QString &code);

    // Said when the agent has not answered in time; the request goes on. A
    // command that only reads is said not to have loaded yet; of any other
    // the change may still be stored.
    void showNotAnsweredYet(const QString &command = QString());
    // Whether an agent command only reads: the agent's readers are the
    // commands named "get…".
    static bool onlyReads(const QString &command);
    // Whether an agent command deletes: the commands named "del…".
    static bool isDelete(const QString &command);

    // Set while the report renderer runs so its views raise no balloons.
    bool suppressed = false;

private:
    explicit PopupHandler(QObject *parent = nullptr);
};
