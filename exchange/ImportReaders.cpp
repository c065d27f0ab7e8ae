#include "ImportReaders.h"

#include "ExportFormat.h"
#include "app/Settings.h"

#include <QDateTime>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>

namespace ImportReaders {

namespace {

const QString kDefaultOrder = QStringLiteral("YYYY/MM/DD");

int number(const QString &text)
{
    return text.trimmed().toInt();
}

// The keys of reading columns 5 to 17 (column 5 is handled apart).
const char *const kMiddleKeys[] = { "memo", "exercise", "meal" };
const char *const kFlagKeys[]
    = { "flag_hilo", "flag_fasting", "flag_nomark", "flag_ketone", "flag_ext", "cloud", "flag_meal" };

// A reading being built from its columns.
struct Reading {
    QJsonObject object;
    bool dated = false;
    qint64 moment = 0;
};

void appendDigits(QString &out, int value, int width)
{
    QChar digits[8];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        digits[i] = QLatin1Char(char('0' + value % 10));
    out.append(digits, width);
}

// The moment as Settings writes it (ISO 8601 with the local offset, Z for
// none), without its general formatting, which dominates a large import.
QString isoText(const QDateTime &at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    if (d.year() < 1000 || d.year() > 9999 || t.msec() != 0)
        return Settings::toIsoDateTimeString(at);
    QString out;
    out.reserve(25);
    appendDigits(out, d.year(), 4);
    out += QLatin1Char('-');
    appendDigits(out, d.month(), 2);
    out += QLatin1Char('-');
    appendDigits(out, d.day(), 2);
    out += QLatin1Char('T');
    appendDigits(out, t.hour(), 2);
    out += QLatin1Char(':');
    appendDigits(out, t.minute(), 2);
    out += QLatin1Char(':');
    appendDigits(out, t.second(), 2);
    int offset = at.offsetFromUtc();
    if (offset == 0) {
        out += QLatin1Char('Z');
        return out;
    }
    out += offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
    offset = qAbs(offset) / 60;
    appendDigits(out, offset / 60, 2);
    out += QLatin1Char(':');
    appendDigits(out, offset % 60, 2);
    return out;
}

void setMoment(Reading &r, const QDateTime &at)
{
    r.dated = true;
    r.moment = at.toMSecsSinceEpoch();
    r.object.insert(QStringLiteral("dDate"), QString::number(r.moment));
    r.object.insert(QStringLiteral("time"), isoText(at));
}

// Column `column` (from 0) of an export line or row.
void setColumn(Reading &r, int column, const QString &text, const QString &order, const QString &device)
{
    QJsonObject &o = r.object;
    switch (column) {
    case 0: {
        const QDateTime at = readMoment(order, text);
        if (at.isValid())
            setMoment(r, at);
        return;
    }
    case 1:
        o.insert(QStringLiteral("glucose_data"), text);
        o.insert(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
        return;
    case 2:
        return; // the value in the exporting user's unit; the raw mg/dL value is taken
    case 3:
        o.insert(QStringLiteral("manual"), text == QLatin1String("N") && !device.isEmpty() ? device : text);
        return;
    case 4:
        if (text == QLatin1String("cs") || text == QLatin1String("Y"))
            o.insert(QStringLiteral("flag_cs"), QStringLiteral("cs"));
        return;
    case 5:
    case 6:
    case 7:
        o.insert(QLatin1String(kMiddleKeys[column - 5]), text);
        return;
    case 8:
    case 9:
        if (!text.isEmpty()) {
            QString value = text;
            value.replace(QLatin1Char('/'), QLatin1Char('|'));
            o.insert(column == 8 ? QStringLiteral("insulin_type") : QStringLiteral("insulin_amount"), value);
        }
        return;
    default:
        if (column >= 10 && column <= 16) {
            o.insert(QLatin1String(kFlagKeys[column - 10]), text);
            if (column == 13 && text == QLatin1String("kt"))
                o.insert(QStringLiteral("glucose_unit"), QStringLiteral("mmol/L"));
        }
    }
}

// Readings are appended as they come; the file's order is reversed once at the end.
void keep(Result &result, Reading &r)
{
    if (!r.dated) {
        ++result.skipped;
        return;
    }
    result.times.append(r.moment);
    result.readings.append(r.object);
}

QJsonArray reversed(const QJsonArray &array)
{
    QJsonArray out;
    for (auto it = array.end(); it != array.begin();)
        out.append(*--it);
    return out;
}

QString withoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    return text;
}

bool isLineEnd(QChar ch)
{
    return ch == QLatin1Char('\n') || ch == QLatin1Char('\r');
}

} // namespace

QString decodeText(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul >= 0 ? bytes.left(nul) : bytes);
}

int monthFromName(const QString &name)
{
    static const char *const names[]
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    for (int i = 0; i < 12; ++i) {
        if (name == QLatin1String(names[i]))
            return i + 1;
    }
    return 0;
}

QDateTime readMoment(const QString &dateOrder, const QString &text)
{
    if (text.isEmpty())
        return QDateTime();
    const QString order = dateOrder.isEmpty() ? kDefaultOrder : dateOrder;
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() < 2 || parts.at(1).isEmpty())
        return QDateTime();
    const QString &datePart = parts.at(0);
    QStringList d;
    if (datePart.contains(QLatin1Char('/')))
        d = datePart.split(QLatin1Char('/'));
    else if (datePart.contains(QLatin1Char('-')))
        d = datePart.split(QLatin1Char('-'));
    else
        return QDateTime();
    const QStringList t = parts.at(1).split(QLatin1Char(':'));
    const int hour = number(t.value(0)), minute = number(t.value(1)), second = number(t.value(2));
    int year = 0, month = 0, day = 0;
    if (order == QLatin1String("YYYY/MM/DD")) {
        year = number(d.value(0));
        month = number(d.value(1));
        day = number(d.value(2));
    } else if (order == QLatin1String("MMM/DD/YYYY")) {
        year = number(d.value(2));
        month = monthFromName(d.value(0));
        day = number(d.value(1));
    } else if (order == QLatin1String("DD/MMM/YYYY")) {
        year = number(d.value(2));
        month = monthFromName(d.value(1));
        day = number(d.value(0));
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::LocalTime);
}

qint64 parseImportDate(const QString &dateOrder, const QString &text, bool *ok)
{
    const QDateTime at = readMoment(dateOrder, text);
    *ok = at.isValid();
    return *ok ? at.toMSecsSinceEpoch() : 0;
}

QList<QStringList> splitCsvRecords(const QString &text)
{
    QList<QStringList> records;
    QStringList fields;
    const int n = text.size();
    int i = 0;
    while (true) {
        QString field;
        bool quoted = false;
        if (i < n && text.at(i) == QLatin1Char('"')) {
            // Quoted only when it closes properly before a separator and holds
            // what the writer quotes.
            int j = i + 1;
            QString value;
            bool closed = false;
            while (j < n) {
                const QChar ch = text.at(j);
                if (ch != QLatin1Char('"')) {
                    value += ch;
                    ++j;
                    continue;
                }
                if (j + 1 < n && text.at(j + 1) == QLatin1Char('"')) {
                    value += ch;
                    j += 2;
                    continue;
                }
                closed = j + 1 == n || text.at(j + 1) == QLatin1Char(',') || isLineEnd(text.at(j + 1));
                break;
            }
            if (closed && ExportFormat::csvNeedsQuotes(value)) {
                field = value;
                i = j + 1;
                quoted = true;
            }
        }
        if (!quoted) {
            const int start = i;
            while (i < n && text.at(i) != QLatin1Char(',') && !isLineEnd(text.at(i)))
                ++i;
            field = text.mid(start, i - start);
        }
        fields.append(field);
        if (i >= n) {
            records.append(fields);
            break;
        }
        const QChar sep = text.at(i++);
        if (sep == QLatin1Char(','))
            continue;
        if (sep == QLatin1Char('\r') && i < n && text.at(i) == QLatin1Char('\n'))
            ++i;
        records.append(fields);
        fields.clear();
    }
    return records;
}

QStringList splitQuotedLine(const QString &line)
{
    QStringList fields;
    if (line.isEmpty())
        return fields;
    QString current;
    bool inQuotes = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (ch == QLatin1Char('"')) {
            if (inQuotes) {
                fields.append(current);
                current.clear();
            }
            inQuotes = !inQuotes;
        } else if (ch == QLatin1Char(',')) {
            if (inQuotes) {
                current += ch;
            } else if (i > 0 && line.at(i - 1) == QLatin1Char('"')) {
                // The field was taken when its closing quote was met.
            } else {
                // A leading comma stands for an empty first field too.
                fields.append(current);
                current.clear();
            }
        } else {
            current += ch;
        }
    }
    fields.append(current);
    return fields;
}

Result readCsv(const QByteArray &bytes)
{
    Result result;
    const QList<QStringList> lines = splitCsvRecords(decodeText(bytes));
    if (lines.size() <= 3)
        return result;
    if (lines.at(3).value(0).contains(QLatin1String("device_id"))) {
        result.status = Result::DiaryLayout;
        return result;
    }
    if (lines.at(0).value(1) != QLatin1String("species")) {
        result.status = Result::NotExport;
        return result;
    }
    const QStringList &petFields = lines.at(1);
    result.pet.insert(QStringLiteral("user_name"), withoutLineBreaks(petFields.value(0)));
    result.pet.insert(QStringLiteral("species"), petFields.value(1));
    result.pet.insert(QStringLiteral("birthday"), petFields.value(2));
    result.pet.insert(QStringLiteral("sex"), petFields.value(3));
    const QString device = petFields.value(4);
    const QString order = petFields.value(8);

    for (int i = 3; i < lines.size(); ++i) {
        const QStringList &fields = lines.at(i);
        if (fields.size() == 1 && fields.at(0).isEmpty())
            continue;
        Reading r;
        const int columns = std::min(int(fields.size()), 17);
        for (int c = 0; c < columns; ++c)
            setColumn(r, c, fields.at(c), order, device);
        keep(result, r);
    }
    result.readings = reversed(result.readings);
    result.status = Result::Read;
    return result;
}

namespace {

class WorkbookReader {
public:
    explicit WorkbookReader(const QByteArray &bytes)
        : m_xml(bytes)
    {
    }

    Result read()
    {
        // A workbook has no document type; refusing one means no entity is
        // ever declared, so none can be expanded or fetched.
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.tokenType() == QXmlStreamReader::DTD)
                return failed(Result::NotWorkbook);
            if (m_xml.isStartElement())
                break;
        }
        if (!m_xml.isStartElement())
            return failed(Result::NotWorkbook);
        bool worksheetSeen = false;
        while (m_xml.readNextStartElement()) {
            if (!worksheetSeen && m_xml.qualifiedName() == QLatin1String("Worksheet")) {
                worksheetSeen = true;
                while (m_xml.readNextStartElement()) {
                    if (m_xml.qualifiedName() == QLatin1String("Table")) {
                        if (!readTable())
                            return failed(Result::NotExport);
                    } else {
                        m_xml.skipCurrentElement();
                    }
                }
            } else {
                m_xml.skipCurrentElement();
            }
        }
        while (!m_xml.atEnd() && !m_xml.hasError())
            m_xml.readNext();
        if (m_xml.hasError())
            return failed(Result::NotWorkbook);
        if (!m_petRowSeen)
            return failed(Result::NotExport);
        m_result.readings = reversed(m_result.readings);
        m_result.status = Result::Read;
        return m_result;
    }

private:
    Result failed(Result::Status status)
    {
        Result r;
        r.status = status;
        return r;
    }

    // False when the heading row is not an export's.
    bool readTable()
    {
        int r = -1;
        while (m_xml.readNextStartElement()) {
            ++r;
            if (r == 0 || r == 3 || m_xml.qualifiedName() != QLatin1String("Row")) {
                // The column element and the reading headings are skipped by position.
                m_xml.skipCurrentElement();
                continue;
            }
            Reading reading;
            int c = -1;
            while (m_xml.readNextStartElement()) {
                ++c;
                while (m_xml.readNextStartElement()) {
                    const QString text = m_xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    if (r == 1) {
                        if (c == 2 && text != QLatin1String("species"))
                            return false;
                    } else if (r == 2) {
                        readPetCell(c, text);
                    } else if (!text.isEmpty()) {
                        setColumn(reading, c, text, m_order, m_device);
                    }
                }
            }
            if (r == 2)
                m_petRowSeen = true;
            if (r >= 4)
                keep(m_result, reading);
        }
        return true;
    }

    void readPetCell(int c, const QString &text)
    {
        switch (c) {
        case 0:
            m_result.pet.insert(QStringLiteral("user_name"), text);
            break;
        case 2:
            m_result.pet.insert(QStringLiteral("species"), text);
            break;
        case 3:
            m_result.pet.insert(QStringLiteral("birthday"), text);
            break;
        case 4:
            m_result.pet.insert(QStringLiteral("sex"), text);
            break;
        case 5:
            m_device = text;
            break;
        case 8:
            m_order = text;
            break;
        default:
            break;
        }
    }

    QXmlStreamReader m_xml;
    Result m_result;
    QString m_device;
    QString m_order;
    bool m_petRowSeen = false;
};

} // namespace

Result readXls(const QByteArray &bytes)
{
    return WorkbookReader(bytes).read();
}

Result readDiary(const QStringList &lines)
{
    Result result;
    if (lines.size() < 4)
        return result;
    QStringList petFields = lines.at(1).split(QLatin1Char(','));
    for (QString &f : petFields)
        f.remove(QLatin1Char('"'));
    result.pet.insert(QStringLiteral("used"), QStringLiteral("ok"));
    result.pet.insert(QStringLiteral("user_name"), withoutLineBreaks(petFields.value(0)));
    result.pet.insert(QStringLiteral("birthday"), petFields.value(1));
    result.pet.insert(QStringLiteral("sex"), petFields.value(2));

    QHash<QString, int> columnOf;
    const QStringList headings = lines.at(3).split(QLatin1Char(','));
    for (int i = 0; i < headings.size(); ++i) {
        QString h = headings.at(i);
        h.remove(QLatin1Char('"'));
        columnOf.insert(withoutLineBreaks(h), i);
    }
    enum Effect {
        None,
        Device,
        Glucose,
        Date,
        Time,
        Cs,
        PostMeal,
        NoMark,
        Lo,
        Hi,
        Fasting,
        Manual,
        InsulinType,
        InsulinAmount,
        Exercise,
        Memo,
        Meal,
        Ketone
    };
    static const struct {
        const char *heading;
        Effect effect;
    } table[]
        = { { "device_id", Device }, { "glucose(mg/dL)", Glucose }, { "date", Date }, { "time", Time }, { "cs", Cs },
              { "postmeal", PostMeal }, { "nomark", NoMark }, { "Lo", Lo }, { "Hi", Hi }, { "fasting", Fasting },
              { "manual", Manual }, { "insulin_type", InsulinType }, { "insulin_amount", InsulinAmount },
              { "exercise", Exercise }, { "memo", Memo }, { "meal", Meal }, { "ketone", Ketone } };
    // Each position goes to the first heading of the table that names it; a
    // heading the file lacks counts as column 1.
    QHash<int, Effect> effectAt;
    for (const auto &entry : table) {
        const int column = columnOf.value(QLatin1String(entry.heading), 0);
        if (!effectAt.contains(column))
            effectAt.insert(column, entry.effect);
    }

    QString dateText, deviceText;
    for (int i = 4; i < lines.size(); ++i) {
        QStringList fields = splitQuotedLine(lines.at(i));
        if (fields.isEmpty())
            continue;
        Reading r;
        QJsonObject &o = r.object;
        auto flag = [&o](const QString &field, const char *key, const char *value) {
            if (field == QLatin1String("1"))
                o.insert(QLatin1String(key), QLatin1String(value));
        };
        for (int p = 0; p < fields.size(); ++p) {
            const QString field = withoutLineBreaks(fields.at(p));
            switch (effectAt.value(p, None)) {
            case None:
                break;
            case Device:
                if (field != QLatin1String("0")) {
                    o.insert(QStringLiteral("sn"), field);
                    deviceText = field;
                    if (field.contains(QLatin1String("Pelko Diary")))
                        o.insert(QStringLiteral("cloud"), QStringLiteral("kqx"));
                }
                break;
            case Glucose:
                o.insert(QStringLiteral("glucose_data"), field);
                o.insert(QStringLiteral("glucose_unit"), QStringLiteral("mg/dL"));
                break;
            case Date:
                dateText = field;
                break;
            case Time: {
                // The date of the line (or of the line before) with this time;
                // the date text itself does not grow.
                const QDateTime at = readMoment(QString(), dateText + QLatin1Char(' ') + field);
                r.dated = at.isValid();
                if (r.dated)
                    setMoment(r, at);
                break;
            }
            case Cs:
                flag(field, "flag_cs", "cs");
                break;
            case PostMeal:
                flag(field, "flag_meal", "af");
                break;
            case NoMark:
                flag(field, "flag_nomark", "nm");
                break;
            case Lo:
                flag(field, "flag_hilo", "Lo");
                break;
            case Hi:
                flag(field, "flag_hilo", "Hi");
                break;
            case Fasting:
                flag(field, "flag_fasting", "fs");
                break;
            case Manual:
                o.insert(QStringLiteral("manual"),
                    field == QLatin1String("N") && !deviceText.isEmpty() ? deviceText : field);
                break;
            case InsulinType:
                o.insert(QStringLiteral("insulin_type"), field);
                break;
            case InsulinAmount:
                o.insert(QStringLiteral("insulin_amount"), field);
                break;
            case Exercise:
                o.insert(QStringLiteral("exercise"), field);
                break;
            case Memo:
                o.insert(QStringLiteral("memo"), field);
                break;
            case Meal:
                o.insert(QStringLiteral("meal"), field);
                break;
            case Ketone:
                flag(field, "flag_ketone", "kt");
                break;
            }
        }
        keep(result, r);
    }
    result.readings = reversed(result.readings);
    result.status = Result::Read;
    return result;
}

Period period(const QList<qint64> &times, qint64 now)
{
    Period p { now, now };
    for (qint64 t : times) {
        p.first = std::min(p.first, t);
        p.last = std::max(p.last, t);
    }
    return p;
}

} // namespace ImportReaders
