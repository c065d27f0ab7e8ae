/*
 * Writes one export file off the GUI thread: run calls the subclass's write, which picks the CSV
 * or XLS function, and keeps its status.
 */
#include "DataMakerThread.h"

#include <QDebug>

DataMakerThread::DataMakerThread(QObject *parent)
    : QThread(parent)
{
}

DataMakerThread::~DataMakerThread()
{
    // Keeps the fields alive until run has ended.
    wait();
}

void DataMakerThread::run()
{
    m_status = write();
    if (m_status != ExportFormat::WriteStatus::Written)
        qWarning() << "export to" << filePath << "failed:" << ExportFormat::statusText(m_status);
    // Frees the readings once written; another start would need a new reply.
    reply = QJsonObject();
}

CSVMakerThread::CSVMakerThread(QObject *parent)
    : DataMakerThread(parent)
{
}

// Implemented per subclass because tr looks texts up under the class it is called in.
QString CSVMakerThread::translatedSex(const QString &petSex) const
{
    return tr(ExportFormat::sexKey(petSex));
}

ExportFormat::WriteStatus CSVMakerThread::write()
{
    return ExportFormat::writeCsv(filePath, reply, ExportFormat::petLine(pet, sexText), settings);
}

XLSMakerThread::XLSMakerThread(QObject *parent)
    : DataMakerThread(parent)
{
}

QString XLSMakerThread::translatedSex(const QString &petSex) const
{
    return tr(ExportFormat::sexKey(petSex));
}

ExportFormat::WriteStatus XLSMakerThread::write()
{
    return ExportFormat::writeXls(filePath, reply, ExportFormat::petLine(pet, sexText), settings);
}
