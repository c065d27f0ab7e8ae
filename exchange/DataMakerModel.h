#pragma once

#include <QDate>
#include <QJsonObject>
#include <QObject>
#include <QString>

class DataMakerThread;

// One export of the current pet's readings to a data file: asks the agent for
// the readings, hands them to the writer thread and polls it until it ends.
// CSVMakerModel and XLSMakerModel differ only in writer, suffix and title.
class DataMakerModel : public QObject {
    Q_OBJECT

public:
    // Refused: the agent answered with its own failure code (refusal()).
    enum Outcome { Pending, Written, NoData, NoReply, WriteFailed, Refused };

    ~DataMakerModel() override;

    void setPeriod(QDate from, QDate to);
    // False when no pet is selected; nothing is sent then.
    bool startExport();
    void get_glucosedata(int petIdx);
    QString makeExportFileName(int row) const;

    Outcome outcome() const { return m_outcome; }
    QString filePath() const { return m_filePath; }
    QJsonObject refusal() const { return m_refusal; }
    int petRow() const { return m_petRow; }

signals:
    void progress(float percent);
    // error is true for every outcome but a written file.
    void complete(bool error);

protected:
    DataMakerModel(const QString &folder, DataMakerThread *writer, const QString &suffix, QObject *parent);
    void timerEvent(QTimerEvent *event) override;
    virtual QString title() const = 0;

private slots:
    void get_glucosedata_finished(QJsonObject *data);

private:
    void finish(Outcome outcome);

    QString m_folder;
    QJsonObject m_pets;
    QDate m_from;
    QDate m_to;
    int m_timerId = 0;
    DataMakerThread *m_writer;
    QString m_suffix;
    // The pet the export was started for; a later change of pet does not move the file.
    int m_petRow = -1;
    Outcome m_outcome = Pending;
    QString m_filePath;
    QJsonObject m_refusal;
};

class CSVMakerModel : public DataMakerModel {
    Q_OBJECT

public:
    explicit CSVMakerModel(const QString &folder, QObject *parent = nullptr);

protected:
    QString title() const override;
};

class XLSMakerModel : public DataMakerModel {
    Q_OBJECT

public:
    explicit XLSMakerModel(const QString &folder, QObject *parent = nullptr);

protected:
    QString title() const override;
};
