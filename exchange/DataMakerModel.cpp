/*
 * Carries an export through asynchronous steps on the GUI thread: a request goes out, the reply
 * slot checks the answer and loads the writer thread, and a timer watches for its end. The period
 * must be set before startExport, because the dates are read while the request is built. Once a
 * reply slot or the timer has settled the result, finish records it and signals the caller.
 */
#include "DataMakerModel.h"

#include "DataMakerThread.h"
#include "ExportFormat.h"
#include "app/DayBounds.h"
#include "app/RecordReply.h"
#include "app/SLObject.h"
#include "app/Settings.h"
#include "app/VetData.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimerEvent>

// Copies the pet list, so the name and details written are those at construction. Takes ownership
// of the writer.
DataMakerModel::DataMakerModel(const QString &folder, DataMakerThread *writer, const QString &suffix, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_pets(VetData::instance()->petsList())
    , m_writer(writer)
    , m_suffix(suffix)
{
}

DataMakerModel::~DataMakerModel()
{
    // Deleting a QThread that still runs is fatal; wait returns at once if it was never started.
    m_writer->wait();
    delete m_writer;
}

// The period is half open: for all of March, pass 1 March and 1 April. With 1 January of year 1 as
// the start, no dates are sent and the end is ignored.
void DataMakerModel::setPeriod(QDate from, QDate to)
{
    m_from = from;
    m_to = to;
}

// On false, complete is not emitted, so the caller must handle that case itself.
bool DataMakerModel::startExport()
{
    VetData *vet = VetData::instance();
    if (vet->currentPetIndex() < 0)
        return false;
    m_petRow = vet->currentPetIndex();
    get_glucosedata(vet->currentPetIdx().toInt());
    emit progress(1.0f);
    return true;
}

void DataMakerModel::get_glucosedata(int petIdx)
{
    QJsonObject params { { QStringLiteral("pet_idx"), QString::number(petIdx) },
        { QStringLiteral("glucose_unit"), QStringLiteral("mg/dL") },
        { QStringLiteral("order"), QStringLiteral("des") } };
    if (m_from == QDate(1, 1, 1)) {
        params.insert(QStringLiteral("days"), QStringLiteral("-1"));
    } else {
        // The to-date is already the day after the last one.
        params.insert(QStringLiteral("from_date"), DayBounds::dayStartText(m_from));
        params.insert(QStringLiteral("to_date"), DayBounds::dayStartText(m_to));
    }
    const QJsonObject request { { QStringLiteral("ver"), QStringLiteral("1.0") },
        { QStringLiteral("cmd"), QStringLiteral("getGlucosedata") },
        { QStringLiteral("data"), QJsonArray { params } } };
    qDebug().noquote() << QJsonDocument(request).toJson(QJsonDocument::Compact);
    auto *client = new SLObject();
    connect(client, SIGNAL(executeCmd(QJsonObject *)), this, SLOT(get_glucosedata_finished(QJsonObject *)));
    // A read the user waits on behind the overlay: past the bound it ends, so
    // the output does not start by itself much later.
    client->setEndsAtBound(true);
    client->sendJsonCmd(request);
}

QString DataMakerModel::makeExportFileName(int row) const
{
    const QString petName = m_pets.value(QStringLiteral("pet") + QString::number(row))
                                .toObject()
                                .value(QLatin1String("pet_name"))
                                .toString();
    return ExportFormat::exportFilePath(m_folder, petName, QDateTime::currentDateTime(), title(), m_suffix);
}

void DataMakerModel::get_glucosedata_finished(QJsonObject *data)
{
    // Must come first, as the checks below dereference the reply.
    if (!data) {
        qWarning() << "no reply to getGlucosedata";
        finish(NoReply);
        return;
    }
    // The agent's own failure (its database file removed, say) holds no
    // readings, and is no period without any.
    if (!RecordReply::loaded(data)) {
        m_refusal = *data;
        finish(Refused);
        return;
    }
    if (ExportFormat::readingCount(*data) == 0) {
        finish(NoData);
        return;
    }
    const QJsonObject pet = m_pets.value(QStringLiteral("pet") + QString::number(m_petRow)).toObject();
    // Built once and kept: the name takes the current time, so a second call could give another
    // path.
    m_filePath = makeExportFileName(m_petRow);
    // The writer reads these fields without a lock, so they must all be set before start and left
    // alone until it has finished.
    m_writer->filePath = m_filePath;
    m_writer->reply = *data;
    m_writer->pet = pet;
    m_writer->sexText = m_writer->translatedSex(pet.value(QLatin1String("pet_sex")).toString());
    m_writer->settings = Settings::instance()->snapshot();
    m_writer->start(QThread::InheritPriority);
    m_timerId = startTimer(100, Qt::CoarseTimer);
}

void DataMakerModel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId || !m_writer->isFinished())
        return;
    // Stopped before finish, or later ticks would find the writer still finished and emit complete
    // again.
    killTimer(m_timerId);
    m_timerId = 0;
    // Every status but Written becomes WriteFailed here; the writer logs the exact one.
    finish(m_writer->status() == ExportFormat::WriteStatus::Written ? Written : WriteFailed);
}

void DataMakerModel::finish(Outcome outcome)
{
    // Set before the signal, so that slots connected to complete can read outcome().
    m_outcome = outcome;
    emit complete(outcome != Written);
}

CSVMakerModel::CSVMakerModel(const QString &folder, QObject *parent)
    : DataMakerModel(folder, new CSVMakerThread(), QStringLiteral(".csv"), parent)
{
}

QString CSVMakerModel::title() const
{
    return tr("DATA_EXPORT_GLUCOSE_REPORT");
}

XLSMakerModel::XLSMakerModel(const QString &folder, QObject *parent)
    : DataMakerModel(folder, new XLSMakerThread(), QStringLiteral(".xls"), parent)
{
}

QString XLSMakerModel::title() const
{
    return tr("DATA_EXPORT_GLUCOSE_REPORT");
}
