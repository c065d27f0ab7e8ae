#pragma once

#include "ImportReaders.h"

#include <QString>
#include <QThread>
#include <atomic>

class ImportSpool;

// Reads one import file into a spool off the GUI thread. Filled before it
// starts; its summary is read after it has finished.
class ImportReadThread : public QThread {
    Q_OBJECT

public:
    enum Format { Csv, Workbook };

    ImportReadThread(const QString &path, Format format, ImportSpool *spool, QObject *parent = nullptr);
    // Stops the reading and waits for the thread.
    ~ImportReadThread() override;

    void cancel() { m_cancel = true; }
    const ImportReaders::Summary &summary() const { return m_summary; }

signals:
    // The share of the file read so far, 0 to 1.
    void progress(float fraction);

protected:
    void run() override;

private:
    QString m_path;
    Format m_format;
    ImportSpool *m_spool;
    std::atomic<bool> m_cancel { false };
    ImportReaders::Summary m_summary;
};
