#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QVector>

class ImportSpool;

// The "uploadData" requests of an import and what the agent made of them.
// Plain code: the import dialog sends the batches one after the other.
namespace ImportUpload {

// Readings per request, and a bound on a request's body, far below what the
// agent accepts, so that no request is refused for its size or runs into the
// client's time-out.
constexpr int kBatchReadings = 1000;
constexpr int kBatchBytes = 8 * 1024 * 1024;

// One "uploadData" request, written as the JSON text it is sent as: the
// spool already holds each reading so.
struct Batch {
    QByteArray request;
    int readings = 0;
    QVector<int> lines; // the file's line of each reading, in the order sent
};
// The next batch of the spooled readings from reading next on, each with
// "pet_idx"; next moves past them. It never parts readings of one clock time
// unless they are more than twice the bounds. No readings when none is left,
// or when the spool could not be read (next stays then).
Batch nextBatch(
    ImportSpool &spool, int &next, const QString &petIdx, int maxReadings = kBatchReadings, int maxBytes = kBatchBytes);

// A reading the agent refused: where it stands in the file, and why.
struct Refusal {
    int line = 0;
    QString reason; // the agent's code: "form", "pet", "unit", "value", "time"
};

struct Counts {
    int sent = 0;
    int answered = 0; // readings of the requests the agent answered with counts, from the first on
    int added = 0;
    int present = 0;
    int refused = 0;
    bool unanswered = false; // a request got no reply or no counts: what it carried is unknown
    QString stopCode; // the agent's code for a request it answered without counts
    // Another user deleted the pet while its readings were sent: those sent
    // went with it, and no more are sent.
    bool petRemoved = false;
    // The refused readings of the first lines of the file, as many as the
    // skipped lines a summary names, in file order.
    QVector<Refusal> refusals;
    // Every refused reading, by its place in the spool's list.
    QSet<int> refusedReadings;
    bool clean() const { return !unanswered && refused == 0; }
};
// Adds one reply's counts; a null reply or one without its "upload" block
// marks the upload as unanswered. lines: the file's line of each reading
// sent (Batch::lines), to name the refused ones by. The batches are added in
// the order they were sent, from the spool's first reading on.
void addReply(Counts &counts, const QJsonObject *reply, int batchSize, const QVector<int> &lines = QVector<int>());

} // namespace ImportUpload
