#include "Settings.h"

#include "AgentKey.h"
#include "DayBounds.h"
#include "GlucoseTargets.h"
#include "platform/AgentLauncher.h"
#include "platform/FileSecurity.h"
#include "platform/SharedDataFolder.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextCodec>
#include <QTimeZone>
#include <cmath>

namespace {

const char *const kLanguageCodes[] = { nullptr, "pt_BR", "zh_CN", "en_US", "en_NZ", "ko_KR", "po_PL", "es_ES" };
constexpr int kLanguageCount = int(sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]));

double readNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

QString formatGlucoseIn(const QString &unit, const QString &value, const QString &hiloFlag, const QString &ketoneFlag)
{
    const double number = readNumber(value);
    if (ketoneFlag == QLatin1String("kt"))
        return QStringLiteral("[k]") + value;
    if (hiloFlag == QLatin1String("Lo"))
        return QStringLiteral("Lo");
    if (hiloFlag == QLatin1String("Hi"))
        return QStringLiteral("Hi");
    if (number > 600)
        return QStringLiteral("Hi");
    if (number < 10)
        return QStringLiteral("Lo");
    if (unit == QLatin1String("mmol/L"))
        return QString::asprintf("%.1f", number / 18.016);
    return QString::asprintf("%.0f", number);
}

QString displayText(const QDateTime &dateTime, const QString &dateFormat, const QString &timeFormat, bool withTime)
{
    const QString format = withTime ? dateFormat + QLatin1Char(' ') + timeFormat : dateFormat;
    return dateTime.toString(format);
}

QString settingsFileIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("Settings.ini"));
}

QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Whether this user may keep Settings.ini in the folder. Qt writes the whole
// file anew beside the old one and renames it over, so the folder must be
// writable, and it refuses a file it cannot open for writing.
bool maySaveSettingsIn(const QString &folder)
{
    const QFileInfo dir(folder);
    if (!dir.isDir() || !dir.isWritable())
        return false;
    const QFileInfo file(settingsFileIn(folder));
    return !file.exists() || file.isWritable();
}

// The user's own configuration folder for Kanoro; empty when none can be named.
QString userConfigFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // An unknown base must not turn into "/Kanoro".
    if (base.isEmpty() || QDir::cleanPath(base) == QDir::rootPath())
        return QString();
    return QDir::cleanPath(base + QStringLiteral("/Kanoro"));
}

// The file in the user's own data folder that names the Settings.ini this
// user's settings were last kept in: a later start that finds that file gone
// tells a loss, where one that never had it tells nothing. A database found
// at start is no such sign: in a shared folder it is another user's.
QString settingsRecord()
{
    const QString folder = SharedDataFolder::userFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("settings-file"));
}

QString recordedSettingsFile()
{
    const QString record = settingsRecord();
    QFile file(record);
    if (record.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

} // namespace

Settings::Settings(QObject *parent)
    : QSettings(settingsFileIn(configPath()), QSettings::IniFormat, parent)
{
    setIniCodec("UTF-8");

    const QString folder = SharedDataFolder::path();
    databaseFilePath = folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("kanoro.sqlite"));

    // A file that is there but could not be read (or only in part) holds
    // settings this start does not see.
    const bool there = QFileInfo::exists(fileName());
    const bool readable = status() == QSettings::NoError;
    m_hadVersionMark = contains(QStringLiteral("settings_version"));
    m_keptHereBefore = recordedSettingsFile() == absoluteClean(fileName());
    // This user's own file, kept apart from the program folder's they may not write.
    const bool ownFile = qEnvironmentVariable("KANORO_CONFIG_DIR").isEmpty()
        && absoluteClean(fileName()) != absoluteClean(settingsFileIn(applicationPath()));
    if (!there && ownFile)
        startFromProgramFolderValues();

    const bool firstRun = !holdsFirstRunKeys();
    if (!there)
        m_fileAtStart = FileAtStart::Missing;
    else if (!readable)
        m_fileAtStart = FileAtStart::Unreadable;
    else
        m_fileAtStart = firstRun ? FileAtStart::Incomplete : FileAtStart::Complete;
    if (firstRun)
        writeMissingFirstRunKeys();
    // Whether the agent is ours follows the location the file holds, also
    // after a first run that kept the user's "external".
    isLocal = value(QStringLiteral("database_location")).toString() != QLatin1String("external");

    agentUrlAtStart = getAgentUrl();
    languageAtStart = value(QStringLiteral("language_type")).toString();
    keepKeysPrivate();

    if (shouldStartAgent())
        startAgent();

    bool ok = false;
    const int version = value(QStringLiteral("settings_version")).toString().toInt(&ok);
    if (!contains(QStringLiteral("settings_version")) || !ok || version <= 99) {
        setValue(QStringLiteral("settings_version"), QStringLiteral("100"));
        sync();
    }
    rememberFile();
}

Settings::~Settings()
{
    sync();
}

void Settings::writeMissingFirstRunKeys()
{
    // Only what is missing is filled in: a file that lost one key keeps the
    // user's other values.
    const QList<QPair<QString, QVariant>> defaults = {
        { QStringLiteral("language_type"), QLocale::system().name() },
        // Only written, never read: the local agent is always reached at
        // AgentLauncher::localUrl().
        { QStringLiteral("database_url"), QStringLiteral("http://localhost:%1/").arg(AgentLauncher::localPort()) },
        { QStringLiteral("database_location"), QStringLiteral("local") },
        { QStringLiteral("glucose_unit"), QStringLiteral("mg/dL") },
        { QStringLiteral("date_format"), QStringLiteral("yyyy-MM-dd") },
        { QStringLiteral("time_format"), QStringLiteral("AP h:mm") },
        { QStringLiteral("database_filepath"), QVariant() },
        { QStringLiteral("vg_mgdl_high"), 600.0 },
        { QStringLiteral("vg_mgdl_low"), 10.0 },
        { QStringLiteral("vg_mmol_high"), 33.3 },
        { QStringLiteral("vg_mmol_low"), 0.6 },
        { QStringLiteral("glucose_curve_standard"), 150 },
        { QStringLiteral("begin_propose"), 80.0 },
        { QStringLiteral("end_propose"), 200.0 },
        { QStringLiteral("hypoglycemia"), 70.0 },
        { QStringLiteral("hyperglycemia"), 240.0 },
    };
    for (const auto &entry : defaults) {
        if (contains(entry.first))
            continue;
        if (entry.first == QLatin1String("database_filepath")) {
            const QString path = getUnicodePath(databaseFilePath);
            qDebug() << "database_filepath" << path << " codec = " << QTextCodec::codecForLocale()->name();
            setValue(entry.first, path);
        } else if (GlucoseTargets::keys().contains(entry.first) && isMmolUnit()) {
            // The targets are kept in the unit the user reads; a kept
            // mmol/L gets the defaults converted, with their mg/dL beside.
            setValue(entry.first, std::round(entry.second.toDouble() / 18.016 * 10.0) / 10.0);
            setValue(GlucoseTargets::mgdlKey(entry.first), entry.second);
        } else {
            setValue(entry.first, entry.second);
        }
    }
    sync();
}

// The user's own file, made on first use, starts from the display choices of
// the program folder's file (another user's to write) when this user may read
// it, else from the defaults. Nothing else is taken: that file's folders,
// agent and keys are its writer's, and its meter values belong to the
// maintenance done under that account.
void Settings::startFromProgramFolderValues()
{
    QDir().mkpath(QFileInfo(fileName()).absolutePath());
    QSettings program(settingsFileIn(applicationPath()), QSettings::IniFormat);
    program.setIniCodec("UTF-8");
    if (program.status() != QSettings::NoError) {
        qWarning() << "cannot read" << program.fileName() << "- the settings in" << fileName()
                   << "start from the defaults";
        return;
    }
    bool took = false;
    const QStringList keys = program.allKeys();
    for (const QString &key : keys) {
        if (isSharedDisplayChoice(key)) {
            setValue(key, program.value(key));
            took = true;
        }
    }
    if (!took)
        return;
    m_takenFrom = program.fileName();
    sync();
    qDebug() << "the settings in" << fileName() << "start from the display choices in" << m_takenFrom;
}

// The keys every start keeps: without them the file holds no user's settings.
bool Settings::holdsFirstRunKeys() const
{
    return contains(QStringLiteral("database_filepath")) && contains(QStringLiteral("language_type"))
        && contains(QStringLiteral("glucose_unit"));
}

// Once the file holds this user's settings, an earlier start of this user is
// known by the record naming it.
void Settings::rememberFile() const
{
    if (!QFileInfo::exists(fileName()) || status() != QSettings::NoError || !holdsFirstRunKeys())
        return;
    const QString file = absoluteClean(fileName());
    if (recordedSettingsFile() == file)
        return;
    const QString record = settingsRecord();
    if (record.isEmpty() || !FileSecurity::keepPrivate(QFileInfo(record).absolutePath()))
        return;
    WholeFile out(record);
    if (!out.open(QIODevice::WriteOnly) || out.write(file.toUtf8() + '\n') < 0 || !out.commitWhole()) {
        qWarning() << "cannot remember the settings file of this user in" << record;
        return;
    }
    FileSecurity::makePrivateFile(record);
}

Settings *Settings::instance()
{
    static Settings *settings = new Settings(nullptr);
    return settings;
}

QString Settings::applicationPath()
{
    return QCoreApplication::applicationDirPath();
}

QString Settings::configPath()
{
    const QString fromEnv = qEnvironmentVariable("KANORO_CONFIG_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // Another user's program folder: every save would fail there.
    const QString program = applicationPath();
    if (maySaveSettingsIn(program))
        return program;
    const QString own = userConfigFolder();
    return own.isEmpty() ? program : own;
}

QString Settings::getUnicodePath(QString path)
{
    QTextCodec *codec = QTextCodec::codecForLocale();
    const QString result = codec->toUnicode(codec->fromUnicode(path));
    qDebug() << "filepath : " << path << result;
    return result;
}

const QHash<QString, QVariant> Settings::getSettings()
{
    QHash<QString, QVariant> table;
    const QStringList keys = allKeys();
    for (const QString &key : keys) {
        const QVariant stored = value(key);
        if (isAgentKeySetting(key))
            qDebug() << key << "(not logged)";
        else
            qDebug() << key << stored;
        table.insert(key, stored);
    }
    return table;
}

bool Settings::setSettings(const QHash<QString, QVariant> &table)
{
    QList<QPair<QString, QVariant>> changes;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (it.key() == QLatin1String("database_filepath")) {
            changes.append({ it.key(), getUnicodePath(databaseFilePath) });
        } else if (it.key() == QLatin1String("recent export path")) {
            changes.append({ it.key(), getUnicodePath(it.value().toString()) });
        } else {
            if (isAgentKeySetting(it.key()))
                qDebug() << it.key() << "(not logged)";
            else
                qDebug() << it.key() << it.value();
            changes.append({ it.key(), it.value() });
        }
    }
    return store(changes);
}

// Every write sends the whole table the program holds, not the changed keys
// alone: when the file vanished while the program ran, the next write of any
// key brings every setting back instead of leaving a file that the next start
// reads as a first one. The writer is a fresh object on the same file (Qt
// shares one cache per file), so its status tells about this write only.
bool Settings::store(const QList<QPair<QString, QVariant>> &changes)
{
    QHash<QString, QVariant> held;
    const QStringList keys = allKeys();
    for (const QString &key : keys)
        held.insert(key, value(key));
    QSettings file(fileName(), QSettings::IniFormat);
    file.setIniCodec("UTF-8");
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        file.setValue(it.key(), it.value());
    for (const auto &change : changes)
        file.setValue(change.first, change.second);
    file.sync();
    if (file.status() == QSettings::NoError) {
        keepKeysPrivate();
        return true;
    }
    qWarning() << "settings not written to" << fileName() << file.status();
    // Not kept, so not shown as kept either.
    for (const auto &change : changes) {
        if (held.contains(change.first))
            file.setValue(change.first, held.value(change.first));
        else
            file.remove(change.first);
    }
    return false;
}

void Settings::keepKeysPrivate() const
{
    // A file that holds an agent's key is the user's alone: whoever reads the
    // key reaches the records through that agent.
    const QStringList keys = allKeys();
    for (const QString &key : keys) {
        if (isAgentKeySetting(key) && !value(key).toString().isEmpty()) {
            if (!FileSecurity::makePrivateFile(fileName()))
                qWarning() << "cannot keep the agent's key in" << fileName() << "to this user";
            return;
        }
    }
}

bool Settings::wereResetAtStart() const
{
    switch (m_fileAtStart) {
    case FileAtStart::Unreadable:
        return true;
    case FileAtStart::Missing:
        return m_keptHereBefore;
    case FileAtStart::Incomplete:
        return m_keptHereBefore || m_hadVersionMark;
    case FileAtStart::Complete:
        break;
    }
    return false;
}

QString Settings::resetTitle()
{
    return tr("SETTINGS_RESET_TITLE");
}

QString Settings::resetMessage() const
{
    const QString file = QDir::toNativeSeparators(fileName());
    if (m_takenFrom.isEmpty())
        return tr("SETTINGS_RESET_AT_START").arg(file);
    return tr("SETTINGS_RESET_FROM_PROGRAM_FOLDER").arg(QDir::toNativeSeparators(m_takenFrom), file);
}

bool Settings::isSharedDisplayChoice(const QString &key)
{
    static const QStringList shared = [] {
        QStringList keys { QStringLiteral("language_type"), QStringLiteral("glucose_unit"),
            QStringLiteral("date_format"), QStringLiteral("time_format"), QStringLiteral("vg_mgdl_high"),
            QStringLiteral("vg_mgdl_low"), QStringLiteral("vg_mmol_high"), QStringLiteral("vg_mmol_low"),
            QStringLiteral("glucose_curve_standard") };
        for (const QString &target : GlucoseTargets::keys())
            keys << target << GlucoseTargets::mgdlKey(target);
        return keys;
    }();
    return shared.contains(key);
}

QString Settings::getAgentUrl() const
{
    if (value(QStringLiteral("database_location")).toString() != QLatin1String("external")) {
        qDebug() << "agent url" << AgentLauncher::localUrl();
        return AgentLauncher::localUrl();
    }
    const int selected = value(QStringLiteral("database_url_selected")).toInt();
    const QString url = value(QStringLiteral("database_url_%1").arg(selected)).toString();
    qDebug() << "agent url" << url;
    // The local agent by another of its names is reached where it surely
    // listens.
    return AgentLauncher::isLocalUrl(url) ? AgentLauncher::localUrl() : url;
}

QByteArray Settings::getAgentKey() const
{
    if (value(QStringLiteral("database_location")).toString() == QLatin1String("external")) {
        const int selected = value(QStringLiteral("database_url_selected")).toInt();
        const QString setting = QStringLiteral("database_url_key_%1").arg(selected);
        const QByteArray key = AgentKey::checked(value(setting).toString().toUtf8());
        if (key.isEmpty() && !value(setting).toString().isEmpty())
            qWarning() << setting << "holds no agent key";
        // The local address named as an external one reaches the agent this
        // program starts, whose key lies beside the database.
        if (!key.isEmpty() || getAgentUrl() != AgentLauncher::localUrl())
            return key;
    }
    return localAgentKey();
}

QByteArray Settings::localAgentKey() const
{
    return AgentKey::read(localAgentKeyFile(), AgentLauncher::localPort());
}

QString Settings::localAgentKeyFile() const
{
    return AgentKey::fileBeside(databaseFilePath);
}

bool Settings::isAgentKeySetting(const QString &key)
{
    return key.startsWith(QLatin1String("database_url_key_"));
}

bool Settings::shouldStartAgent() const
{
    return isLocal || getAgentUrl() == AgentLauncher::localUrl();
}

void Settings::startAgent()
{
    AgentLauncher::startOnce(applicationPath(), databaseFilePath);
    qDebug() << "application path" << applicationPath();
}

bool Settings::needRestart() const
{
    const QString url = getAgentUrl();
    const QString language = value(QStringLiteral("language_type")).toString();
    qDebug() << "agent url" << url << "vs" << agentUrlAtStart;
    qDebug() << "language" << language << "vs" << languageAtStart;
    return url != agentUrlAtStart || language != languageAtStart;
}

void Settings::setReportTypeIndex(int index)
{
    m_reportTypeIndex = index;
}
int Settings::reportTypeIndex() const
{
    return m_reportTypeIndex;
}
void Settings::setReportDurationIndex(int index)
{
    m_reportDurationIndex = index;
}
int Settings::reportDurationIndex() const
{
    return m_reportDurationIndex;
}

void Settings::setReportIndexes(int typeIndex, int durationIndex)
{
    m_reportTypeIndex = typeIndex;
    m_reportDurationIndex = durationIndex;
}

void Settings::setReportPeriod(const QDate &from, const QDate &to)
{
    m_reportFrom = from;
    m_reportTo = to;
}

QDate Settings::reportFromDate() const
{
    return m_reportFrom.isNull() ? QDate::currentDate() : m_reportFrom;
}

QDate Settings::reportToDate() const
{
    return m_reportTo.isNull() ? QDate::currentDate() : m_reportTo;
}

// An empty text key gets its default, written to the file at once; the
// default holds also when it cannot be written.
QString Settings::textOrStoredDefault(const QString &key, const QString &fallback)
{
    const QString kept = value(key).toString();
    if (!kept.isEmpty())
        return kept;
    store({ { key, fallback } });
    return fallback;
}

// A date key that holds no date gets today, written to the file at once.
QDate Settings::dateOrStoredToday(const QString &key)
{
    const QDate kept = value(key).toDate();
    if (kept.isValid())
        return kept;
    const QDate today = QDate::currentDate();
    store({ { key, today } });
    return today;
}

QString Settings::getRecentExportPath()
{
    return textOrStoredDefault(
        QStringLiteral("recent export path"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString Settings::getRecentExportType()
{
    return textOrStoredDefault(QStringLiteral("recent export type"), QStringLiteral("XLS"));
}

QDate Settings::getRecentExportFromDate()
{
    return dateOrStoredToday(QStringLiteral("recent export from date"));
}

QDate Settings::getRecentExportToDate()
{
    return dateOrStoredToday(QStringLiteral("recent export to date"));
}

int Settings::getRecentExportDuration() const
{
    return value(QStringLiteral("recent export duration"), 0).toInt();
}

void Settings::setRecentExportPath(QString path)
{
    if (path.isEmpty())
        return;
    store({ { QStringLiteral("recent export path"), getUnicodePath(path) } });
}

void Settings::setRecentExportType(QString type)
{
    if (type.isEmpty())
        return;
    store({ { QStringLiteral("recent export type"), type } });
}

void Settings::setRecentExportDuration(int index)
{
    store({ { QStringLiteral("recent export duration"), index } });
}

void Settings::setRecentExportPeriod(QDate from, QDate to)
{
    store({ { QStringLiteral("recent export from date"), from }, { QStringLiteral("recent export to date"), to } });
}

int Settings::getGlucoseCurveStandard()
{
    const QString key = QStringLiteral("glucose_curve_standard");
    const int kept = value(key).toInt();
    if (kept > 0)
        return kept;
    store({ { key, 150 } });
    return 150;
}

void Settings::setGlucoseCurveStandard(int value)
{
    if (value <= 0)
        return;
    store({ { QStringLiteral("glucose_curve_standard"), value } });
}

void Settings::setQcSerialNumbers(QString serial, QString newSerial)
{
    store({ { QStringLiteral("q_serialnumber"), serial }, { QStringLiteral("q_new_serialnumber"), newSerial } });
}

int Settings::getSaveDataCount() const
{
    return value(QStringLiteral("q_savedata_count"), 0).toInt();
}

void Settings::setSaveDataCount(int count)
{
    setTextValue(QStringLiteral("q_savedata_count"), QString::number(count));
}
void Settings::setMcuType(int type)
{
    setTextValue(QStringLiteral("mcutype"), QString::number(type));
}
void Settings::setAutoSerialNumber(int value)
{
    setTextValue(QStringLiteral("u_auto_sn"), QString::number(value));
}
void Settings::setAutoTimeSync(int value)
{
    setTextValue(QStringLiteral("u_auto_timesync"), QString::number(value));
}
void Settings::setCurrentTemperature(QString value)
{
    setTextValue(QStringLiteral("currentTemperature"), value);
}
QString Settings::getCurrentTemperature() const
{
    return getTextValue(QStringLiteral("currentTemperature"));
}
void Settings::setBleMeter(int value)
{
    setTextValue(QStringLiteral("q_ble_meter"), QString::number(value));
}
int Settings::getBleMeter() const
{
    return value(QStringLiteral("q_ble_meter"), 0).toInt();
}
void Settings::setApnKey(QString key)
{
    setTextValue(QStringLiteral("q_apnkey"), key);
}

void Settings::setQcAesKeys(QString current, QString next)
{
    store({ { QStringLiteral("q_aeskey"), current }, { QStringLiteral("q_new_aeskey"), next } });
}

void Settings::setTextValue(QString key, QString value)
{
    store({ { key, value } });
}

QString Settings::getTextValue(QString key) const
{
    return value(key).toString();
}

void Settings::setBaudrate(int value)
{
    setTextValue(QStringLiteral("baudrate"), QString::number(value <= 0 ? 9600 : value));
}

int Settings::getBaudrate() const
{
    const int stored = value(QStringLiteral("baudrate"), 0).toInt();
    int result = stored;
    if (stored <= 1199)
        result = stored == 1 ? 19200 : stored == 2 ? 115200 : 9600;
    qDebug() << "##### BAUDRATE ##### " << result;
    return result;
}

QString Settings::getGlucoseUnit() const
{
    const QString unit = value(QStringLiteral("glucose_unit")).toString();
    return unit == QLatin1String("mmol/L") ? unit : QStringLiteral("mg/dL");
}

bool Settings::isMmolUnit() const
{
    return value(QStringLiteral("glucose_unit")).toString() == QLatin1String("mmol/L");
}

bool Settings::isGlucoseInRange(double glucose, QString unit) const
{
    const bool mgdl = unit == QLatin1String("mg/dL");
    if (mgdl && glucose != std::floor(glucose))
        return false;
    const QString low = mgdl ? QStringLiteral("vg_mgdl_low") : QStringLiteral("vg_mmol_low");
    const QString high = mgdl ? QStringLiteral("vg_mgdl_high") : QStringLiteral("vg_mmol_high");
    if (glucose < readNumber(value(low).toString()))
        return false;
    return glucose <= readNumber(value(high).toString());
}

QString Settings::formatGlucose(QString glucose, QString hiloFlag, QString ketoneFlag) const
{
    return formatGlucoseIn(getGlucoseUnit(), glucose, hiloFlag, ketoneFlag);
}

QString Settings::getDateFormat() const
{
    return value(QStringLiteral("date_format")).toString();
}
QString Settings::getTimeFormat() const
{
    return value(QStringLiteral("time_format")).toString();
}

bool Settings::isValidDateTime(QDateTime dateTime)
{
    return dateTime.isValid();
}

QString Settings::toIsoDateTimeString(QDateTime dateTime)
{
    if (!dateTime.isValid())
        return QString();
    // The offset is the local zone's at that instant, so summer time is followed.
    const QDateTime local = dateTime.toLocalTime();
    const QDateTime withOffset(local.date(), local.time(), Qt::OffsetFromUTC, local.offsetFromUtc());
    return withOffset.toString(Qt::ISODate);
}

QString Settings::dateToIsoDateString(QDate date)
{
    // ASCII digits whatever the system locale (Qt writes "٢٠٢٤" under ar_EG).
    return date.isValid() ? QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd")) : QString();
}

QString Settings::dateToIsoDateTimeString(QDate date)
{
    return DayBounds::dayStartText(date);
}

QString Settings::msecsToIsoDateTimeString(QString msecs)
{
    return toIsoDateTimeString(msecsToDateTime(msecs));
}

QString Settings::textToIsoDateTimeString(QString text, QString format)
{
    const QDateTime parsed = QDateTime::fromString(text, format);
    if (parsed.isValid())
        return toIsoDateTimeString(parsed);
    // A date alone stands for the start of its day, also where midnight is skipped.
    static const QRegularExpression timeFields(QStringLiteral("[hHmszaApPt]"));
    if (!format.contains(timeFields))
        return DayBounds::dayStartText(QDate::fromString(text, format));
    return QString();
}

QDateTime Settings::msecsToDateTime(QString msecs)
{
    bool ok = false;
    const qint64 count = msecs.toLongLong(&ok);
    return QDateTime::fromMSecsSinceEpoch(ok ? count : 0, Qt::LocalTime);
}

QString Settings::isoDateToDisplayText(QString isoText) const
{
    const QStringList pieces = isoText.split(QLatin1Char('T'));
    const QString datePart = pieces.size() > 1 ? pieces.first() : isoText;
    // A date, not the local midnight some days do not have.
    return dateToDisplayText(QDate::fromString(datePart, QStringLiteral("yyyy-MM-dd")));
}

QString Settings::dateToDisplayText(const QDate &date) const
{
    return date.isValid() ? date.toString(getDateFormat()) : QString();
}

QString Settings::msecsToDisplayText(QString msecs, bool withTime) const
{
    return msecsToDisplayText(msecsToDateTime(msecs), withTime);
}

QString Settings::msecsToDisplayText(const QDateTime &dateTime, bool withTime) const
{
    return displayText(dateTime, getDateFormat(), getTimeFormat(), withTime);
}

int Settings::languageIndexOfCode(QString code)
{
    if (code == QLocale::system().name())
        return 0;
    for (int i = 1; i < kLanguageCount; ++i) {
        if (code == QLatin1String(kLanguageCodes[i]))
            return i;
    }
    return 0;
}

int Settings::languageIndex() const
{
    return languageIndexOfCode(value(QStringLiteral("language_type")).toString());
}

QString Settings::languageCode()
{
    const int index = instance()->languageIndex();
    return index == 0 ? QLocale::system().name() : QString::fromLatin1(kLanguageCodes[index]);
}

QLocale Settings::currentLocale()
{
    return QLocale(languageCode());
}

QString Settings::fontFamily() const
{
    return value(QStringLiteral("language_type")).toString() == QLatin1String("ko_KR")
        ? QStringLiteral("NanumGothic")
        : QStringLiteral("Arial Unicode MS");
}

QString Settings::styleSheet() const
{
    const QString family = fontFamily();
    const QString raised
        = QStringLiteral("background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #dcdcdf, stop: 0.2 #dcdcdf, "
                         "stop: 0.2 #f5f5f5, stop: 1.0 #f5f5f5);");
    const QString framed
        = QStringLiteral("font-family: %1;padding-right: 8px;padding-left: 8px;border: 1px solid darkgray;"
                         "border-radius: 7px;min-height: 27px;max-height: 27px;")
              .arg(family);
    QString sheet;
    sheet += QStringLiteral("QLabel{color: #501c3b;font: 17px;font-family: %1;}").arg(family);
    sheet += QStringLiteral("QLabel::disabled{color: #868787;}");
    sheet += QStringLiteral("QTextEdit{color: #501c3b;font: 16px;font-family: %1;}").arg(family);
    sheet += QStringLiteral("QLineEdit{color: #501c3b;font: 16px;font-family: %1;padding-right: 5px;"
                            "padding-left: 5px;border: 1px solid darkgray;border-radius: 7px;"
                            "min-height: 27px;max-height: 27px;background-color: #f5f5f5;}")
                 .arg(family);
    sheet += QStringLiteral("QLineEdit:read-only{background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                            "stop: 0 #E3E3E3, stop: 0.4 #E8E8E8, stop: 0.5 #EEEEEE, stop: 1.0 #F1F1F1);}");
    sheet += QStringLiteral("QLineEdit:disabled{background-color: #dcdcdf;color: #868787;}");
    sheet += QStringLiteral("QDateEdit{background-color: #f5f5f5;color: #501c3b;font: 16px;font-family: %1;}")
                 .arg(family);
    sheet += QStringLiteral("QDateEdit:disabled{background-color: #dcdcdf;color: #868787;}");
    sheet += QStringLiteral("QPushButton{color: #235772;font: 16px;") + framed + raised + QStringLiteral("}");
    sheet += QStringLiteral("QPushButton:hover{background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                            "stop: 0 #dcdcdf, stop: 0.5 #dcdcdf, stop: 0.5 #f5f5f5, stop: 1.0 #f5f5f5);}");
    // The list-style pop-up takes the box's width (long names are elided) and
    // draws its highlight with the colours below, which the menu-style one
    // of some desktop styles ignores.
    sheet += QStringLiteral("QComboBox{combobox-popup: 0;color: #7d4a69;font: 16px;") + framed + raised
        + QStringLiteral("}");
    sheet += QStringLiteral("QComboBox:disabled{background-color: #dcdcdf;color: #868787;}");
    sheet += QStringLiteral("QComboBox::drop-down{width: 27px;height: 27px;"
                            "image: url(:/images/common/icon/arrow_normal.png);}");
    sheet += QStringLiteral("QComboBox::drop-down:hover{width: 27px;height: 27px;"
                            "image: url(:/images/common/icon/arrow_over.png);}");
    sheet += QStringLiteral("QComboBox::drop-down:pressed{width: 27px;height: 27px;"
                            "image: url(:/images/common/icon/arrow_over.png);}");
    sheet += QStringLiteral("QComboBox QAbstractItemView{color: #7d4a69;selection-background-color: "
                            "rgb(151, 85, 125);selection-color: white;background-color: rgb(245, 245, 245);"
                            "outline:none;}");
    sheet += QStringLiteral("QSpinBox{padding-right: 19px;padding-left: 5px;border-width: 2;"
                            "border: 1px solid darkgray;border-radius: 7px;min-height: 26px;"
                            "max-height: 26px;font: 14px;}");
    sheet += QStringLiteral("QSpinBox::up-button{subcontrol-origin: border;subcontrol-position: top right;"
                            "width: 17px;border-width: 1px;}");
    sheet += QStringLiteral("QSpinBox::down-button{subcontrol-origin: border;subcontrol-position: bottom right;"
                            "width: 17px;border-width: 1px;}");
    return sheet;
}

SettingsSnapshot Settings::snapshot() const
{
    return SettingsSnapshot(getGlucoseUnit(), getDateFormat(), getTimeFormat());
}

SettingsSnapshot::SettingsSnapshot(const QString &glucoseUnit, const QString &dateFormat, const QString &timeFormat)
    : m_glucoseUnit(glucoseUnit)
    , m_dateFormat(dateFormat)
    , m_timeFormat(timeFormat)
{
}

QString SettingsSnapshot::formatGlucose(const QString &value, const QString &hiloFlag, const QString &ketoneFlag) const
{
    return formatGlucoseIn(m_glucoseUnit, value, hiloFlag, ketoneFlag);
}

QString SettingsSnapshot::msecsToDisplayText(const QString &msecs, bool withTime) const
{
    return displayText(Settings::msecsToDateTime(msecs), m_dateFormat, m_timeFormat, withTime);
}
