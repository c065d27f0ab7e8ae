#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QSettings>
#include <QString>
#include <QVariant>

class SettingsSnapshot;

// The process-wide settings over Settings.ini, with the formats, languages and
// look every view shares. Settings.ini lies in the folder named by
// KANORO_CONFIG_DIR when that is set; otherwise beside the program while this
// user may write it there (or create it), else in the user's own
// configuration folder ($XDG_CONFIG_HOME/Kanoro), which starts from the
// program folder's display choices.
class Settings : public QSettings {
    Q_OBJECT

public:
    explicit Settings(QObject *parent = nullptr);
    ~Settings() override;

    static Settings *instance();
    static QString applicationPath();
    // The folder that holds Settings.ini.
    static QString configPath();

    QString getUnicodePath(QString path);
    const QHash<QString, QVariant> getSettings();
    // False when the file could not be written; the table is then not kept
    // in memory either, so what views read stays what the file holds.
    bool setSettings(const QHash<QString, QVariant> &table);

    // How Settings.ini was found when this object was made.
    enum class FileAtStart { Missing, Unreadable, Incomplete, Complete };
    FileAtStart fileAtStart() const { return m_fileAtStart; }
    // Whether the user's settings were lost and the defaults are in use:
    // the file could not be read, or it lacked the keys every start keeps
    // although this user's settings were kept in it before (an earlier
    // start of this user recorded the file, or it carries the version mark
    // every start writes). A first start is not a loss, nor is a database
    // another user left in a shared folder.
    bool wereResetAtStart() const;
    // What the user is told when they were.
    static QString resetTitle();
    QString resetMessage() const;
    // Whether a key is a display choice all users of one program folder may
    // share (language, unit, formats, glucose limits and targets): only these
    // start a user's own file. Folders, paths, agent addresses, keys and
    // meter values are each user's own.
    static bool isSharedDisplayChoice(const QString &key);

    // Agent location.
    QString getAgentUrl() const;
    // The key the agent at getAgentUrl asks for, read afresh: an external
    // agent's from the setting beside its address ("database_url_key_" and
    // the selected number), the local agent's from beside the database.
    // Empty when there is none. Never logged.
    QByteArray getAgentKey() const;
    // The local agent's key, from beside the database file.
    QByteArray localAgentKey() const;
    // The file the local agent publishes its key in.
    QString localAgentKeyFile() const;
    // Whether a key holds an agent's key (such values are never logged).
    static bool isAgentKeySetting(const QString &key);
    bool shouldStartAgent() const;
    void startAgent();
    bool needRestart() const;

    // The report screen's last choices, kept in memory only.
    void setReportTypeIndex(int index);
    int reportTypeIndex() const;
    void setReportDurationIndex(int index);
    int reportDurationIndex() const;
    void setReportIndexes(int typeIndex, int durationIndex);
    void setReportPeriod(const QDate &from, const QDate &to);
    QDate reportFromDate() const;
    QDate reportToDate() const;

    // Last export choices.
    QString getRecentExportPath();
    QString getRecentExportType();
    QDate getRecentExportFromDate();
    QDate getRecentExportToDate();
    int getRecentExportDuration() const;
    void setRecentExportPath(QString path);
    void setRecentExportType(QString type);
    void setRecentExportDuration(int index);
    void setRecentExportPeriod(QDate from, QDate to);

    int getGlucoseCurveStandard();
    void setGlucoseCurveStandard(int value);

    // Meter factory and maintenance values.
    void setQcSerialNumbers(QString serial, QString newSerial);
    int getSaveDataCount() const;
    void setSaveDataCount(int count);
    void setMcuType(int type);
    void setAutoSerialNumber(int value);
    void setAutoTimeSync(int value);
    void setCurrentTemperature(QString value);
    QString getCurrentTemperature() const;
    void setBleMeter(int value);
    int getBleMeter() const;
    void setQcAesKeys(QString current, QString next);
    void setApnKey(QString key);
    void setTextValue(QString key, QString value);
    QString getTextValue(QString key) const;
    void setBaudrate(int value);
    int getBaudrate() const;

    // Glucose.
    QString getGlucoseUnit() const;
    bool isMmolUnit() const;
    bool isGlucoseInRange(double value, QString unit) const;
    QString formatGlucose(QString value, QString hiloFlag, QString ketoneFlag) const;

    // Dates and times.
    QString getDateFormat() const;
    QString getTimeFormat() const;
    static bool isValidDateTime(QDateTime dateTime);
    static QString toIsoDateTimeString(QDateTime dateTime);
    static QString dateToIsoDateString(QDate date);
    static QString dateToIsoDateTimeString(QDate date);
    static QString msecsToIsoDateTimeString(QString msecs);
    static QString textToIsoDateTimeString(QString text, QString format);
    static QDateTime msecsToDateTime(QString msecs);
    QString isoDateToDisplayText(QString isoText) const;
    // A calendar date in the date format; empty for an invalid date.
    QString dateToDisplayText(const QDate &date) const;
    QString msecsToDisplayText(QString msecs, bool withTime) const;
    QString msecsToDisplayText(const QDateTime &dateTime, bool withTime) const;

    // Language and look.
    static int languageIndexOfCode(QString code);
    int languageIndex() const;
    static QString languageCode();
    static QLocale currentLocale();
    QString fontFamily() const;
    QString styleSheet() const;

    // Read-only copy of what the formatting helpers need, taken on the GUI
    // thread and handed to worker threads, which must not touch this object.
    SettingsSnapshot snapshot() const;

    bool isLocal = true;
    QString agentUrlAtStart;
    QString languageAtStart;
    // The same text under the name the settings page uses.
    const QString &startLanguage = languageAtStart;
    QString databaseFilePath;

private:
    void writeMissingFirstRunKeys();
    bool holdsFirstRunKeys() const;
    void startFromProgramFolderValues();
    void rememberFile() const;
    void keepKeysPrivate() const;
    // Writes the changes together with every other key held; see store().
    bool store(const QList<QPair<QString, QVariant>> &changes);
    QString textOrStoredDefault(const QString &key, const QString &fallback);
    QDate dateOrStoredToday(const QString &key);

    FileAtStart m_fileAtStart = FileAtStart::Missing;
    bool m_hadVersionMark = false;
    bool m_keptHereBefore = false;
    // The program folder's file this user's own file took its display
    // choices from at this start; empty when it took none.
    QString m_takenFrom;

    int m_reportTypeIndex = 0;
    int m_reportDurationIndex = 3;
    QDate m_reportFrom;
    QDate m_reportTo;
};

// Formatting that worker threads may use: a value copy of the settings they read.
class SettingsSnapshot {
public:
    SettingsSnapshot() = default;
    SettingsSnapshot(const QString &glucoseUnit, const QString &dateFormat, const QString &timeFormat);

    QString getGlucoseUnit() const { return m_glucoseUnit; }
    bool isMmolUnit() const { return m_glucoseUnit == QLatin1String("mmol/L"); }
    QString getDateFormat() const { return m_dateFormat; }
    QString getTimeFormat() const { return m_timeFormat; }
    QString formatGlucose(const QString &value, const QString &hiloFlag, const QString &ketoneFlag) const;
    static bool isValidDateTime(const QDateTime &dateTime) { return Settings::isValidDateTime(dateTime); }
    static QDateTime msecsToDateTime(const QString &msecs) { return Settings::msecsToDateTime(msecs); }
    QString msecsToDisplayText(const QString &msecs, bool withTime) const;

private:
    QString m_glucoseUnit = QStringLiteral("mg/dL");
    QString m_dateFormat;
    QString m_timeFormat;
};
