#include "ImportReadThread.h"

#include "ImportSpool.h"

#include <QDebug>
#include <QFile>

ImportReadThread::ImportReadThread(const QString &path, Format format, ImportSpool *spool, QObject *parent)
    : QThread(parent)
    , m_path(path)
    , m_format(format)
    , m_spool(spool)
{
}

ImportReadThread::~ImportReadThread()
{
    cancel();
    wait();
}

void ImportReadThread::run()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "cannot open" << m_path << file.errorString();
        m_summary.status = ImportReaders::Status::Unreadable;
        return;
    }
    const qint64 size = std::max<qint64>(file.size(), 1);
    int shown = -1;
    ImportReaders::Control control;
    control.cancel = &m_cancel;
    control.progress = [&](qint64 read) {
        const int percent = int(std::min<qint64>(read * 100 / size, 100));
        if (percent != shown) {
            shown = percent;
            emit progress(percent / 100.0f);
        }
    };
    m_summary = m_format == Csv ? ImportReaders::readCsv(file, *m_spool, control)
                                : ImportReaders::readXls(file, *m_spool, control);
    if (!m_spool->finish() && m_summary.status == ImportReaders::Status::Read)
        m_summary.status = ImportReaders::Status::Unreadable;
    qDebug() << m_path << "read: status" << int(m_summary.status) << "readings" << m_summary.count << "skipped"
             << m_summary.skipped << "line" << m_summary.line;
}
