#pragma once

#include "ExportFormat.h"
#include "app/Settings.h"

#include <QJsonObject>
#include <QThread>

// A writer thread of one export. The model fills every field on the GUI
// thread before it starts the thread and reads the status only after the
// thread has finished; the thread never touches the process-wide Settings.
class DataMakerThread : public QThread {
    Q_OBJECT

public:
    ~DataMakerThread() override;

    QJsonObject reply;
    QJsonObject pet;
    QString filePath;
    QString sexText;
    SettingsSnapshot settings;

    ExportFormat::WriteStatus status() const { return m_status; }
    // The sex text of the pet in this writer's translation context.
    virtual QString translatedSex(const QString &petSex) const = 0;

protected:
    explicit DataMakerThread(QObject *parent);
    void run() override;
    virtual ExportFormat::WriteStatus write() = 0;

private:
    ExportFormat::WriteStatus m_status = ExportFormat::WriteStatus::NoReply;
};

class CSVMakerThread : public DataMakerThread {
    Q_OBJECT

public:
    explicit CSVMakerThread(QObject *parent = nullptr);
    QString translatedSex(const QString &petSex) const override;

protected:
    ExportFormat::WriteStatus write() override;
};

class XLSMakerThread : public DataMakerThread {
    Q_OBJECT

public:
    explicit XLSMakerThread(QObject *parent = nullptr);
    QString translatedSex(const QString &petSex) const override;

protected:
    ExportFormat::WriteStatus write() override;
};
