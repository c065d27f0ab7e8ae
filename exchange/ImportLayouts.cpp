#include "ImportLayouts.h"

#include "ExportFormat.h"
#include "ExportRows.h"
#include "ImportDates.h"

#include <QTextCodec>
#include <algorithm>

namespace ImportReaders {

QString utf8Text(const QByteArray &bytes)
{
    static QTextCodec *const codec = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return codec->toUnicode(bytes.constData(), bytes.size(), &state);
}

QString withoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    return text;
}

bool allEmpty(const QVector<QByteArray> &fields)
{
    for (const QByteArray &f : fields) {
        if (!f.isEmpty())
            return false;
    }
    return true;
}

QString fieldText(const QVector<QByteArray> &fields, int i)
{
    return utf8Text(fields.value(i));
}

void counted(Summary &summary, qint64 moment)
{
    ++summary.count;
    summary.first = summary.dated ? std::min(summary.first, moment) : moment;
    summary.last = summary.dated ? std::max(summary.last, moment) : moment;
    summary.dated = true;
}

namespace {

// Keeps the first lines of the file among those named so far: a repeated
// hour's readings are skipped only once the hour is over, after lines that
// follow them.
void namedLine(QVector<int> &lines, int line)
{
    lines.insert(int(std::upper_bound(lines.cbegin(), lines.cend(), line) - lines.cbegin()), line);
    if (lines.size() > kNamedSkippedLines)
        lines.removeLast();
}

} // namespace

void skippedAt(Summary &summary, int line, SkipReason reason)
{
    ++summary.skipped;
    namedLine(summary.skippedLines, line);
    SkippedLines &same = summary.skippedFor[size_t(reason)];
    ++same.count;
    namedLine(same.lines, line);
    if (reason == SkipReason::TimeForm)
        ++summary.undated;
    if (reason == SkipReason::RepeatedHour) {
        ++summary.untoldRepeated;
        namedLine(summary.untoldRepeatedLines, line);
    }
}

Summary failed(Status status, int line)
{
    Summary s;
    s.status = status;
    s.line = line;
    return s;
}

namespace {

// What a pet line says of its pet besides the name.
const char *const kPetDetails[] = { "species", "birthday", "sex" };

// Whether two pet lines' texts of one detail mean the same: a sex as any
// language the writers use has it, a species (which the export writes as
// stored, in no language) whatever its case.
bool sameDetail(const char *key, const QString &a, const QString &b)
{
    if (qstrcmp(key, "species") == 0)
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
    if (qstrcmp(key, "sex") == 0) {
        const QString codeA = ExportFormat::sexCode(a), codeB = ExportFormat::sexCode(b);
        if (!codeA.isEmpty() && !codeB.isEmpty())
            return codeA == codeB;
    }
    return a == b;
}

QString petDetail(const QJsonObject &pet, const char *key)
{
    return pet.value(QLatin1String(key)).toString();
}

// The two pets by name; where the names do not tell them apart, each with
// what else its pet line says that the other's does not.
QStringList shownPets(const QJsonObject &first, const QJsonObject &second)
{
    if (petName(first) != petName(second) && !petName(first).isEmpty() && !petName(second).isEmpty())
        return { petName(first), petName(second) };
    const auto shown = [](const QJsonObject &pet, const QJsonObject &other) {
        QStringList differing;
        for (const char *key : kPetDetails) {
            const QString value = petDetail(pet, key);
            if (!sameDetail(key, value, petDetail(other, key)))
                differing << value;
        }
        if (differing.isEmpty())
            return petName(pet);
        return (petName(pet) + QLatin1String(" (") + differing.join(QLatin1String(", ")) + QLatin1Char(')')).trimmed();
    };
    return { shown(first, second), shown(second, first) };
}

} // namespace

QString petName(const QJsonObject &pet)
{
    return pet.value(QLatin1String("user_name")).toString();
}

bool samePet(const QJsonObject &a, const QJsonObject &b)
{
    for (const char *key : kPetDetails) {
        if (!sameDetail(key, petDetail(a, key), petDetail(b, key)))
            return false;
    }
    return petName(a) == petName(b);
}

Summary severalPets(const QJsonObject &first, const QJsonObject &second, int line)
{
    Summary s = failed(Status::SeveralPets, line);
    s.pets = shownPets(first, second);
    return s;
}

Summary unnamedPet(const QJsonObject &first, int line)
{
    Summary s = failed(Status::SeveralPets, line);
    s.pets = QStringList { petName(first) };
    return s;
}

Summary otherLayout(const QJsonObject &first, Layout layout, int line)
{
    Summary s = unnamedPet(first, line);
    s.layout = layout;
    s.otherLayout = layout == Layout::Diary ? Layout::Export : Layout::Diary;
    return s;
}

std::optional<Status> savedWithOtherSeparator(const QVector<QByteArray> &fields, int column, const char *heading)
{
    QByteArray line;
    for (const QByteArray &f : fields)
        line += f + ',';
    line.replace('"', QByteArray());
    for (const auto &other : { std::make_pair(';', Status::Semicolons), std::make_pair('\t', Status::Tabs) }) {
        const QList<QByteArray> parts = line.split(other.first);
        if (parts.size() > std::max(column, 1) && parts.at(column).trimmed() == heading)
            return other.second;
    }
    return std::nullopt;
}

bool looksLikeDate(const QString &text)
{
    for (const QChar separator : { QLatin1Char('-'), QLatin1Char('/'), QLatin1Char('.') }) {
        const QStringList parts = text.split(separator);
        if (parts.size() == 3
            && std::all_of(parts.cbegin(), parts.cend(), [](const QString &p) { return digitsValue(p, 4) >= 0; }))
            return true;
    }
    return false;
}

bool shapedAsDiaryPet(QStringList fields)
{
    for (QString &f : fields)
        f = withoutLineBreaks(f).trimmed();
    while (!fields.isEmpty() && fields.constLast().isEmpty())
        fields.removeLast();
    if (fields.size() < 2 || fields.size() > 3 || fields.at(0).isEmpty())
        return false;
    const QString &birthday = fields.at(1);
    const QString sex = fields.value(2);
    bool number = false;
    sex.toDouble(&number);
    return (birthday.isEmpty() || looksLikeDate(birthday)) && !number && !looksLikeDate(sex)
        && !sex.contains(QLatin1Char(':'));
}

bool isDiaryHeadingField(const QByteArray &field)
{
    return field.trimmed() == kDiaryFirstHeading;
}

bool isHeadingLine(const QVector<QByteArray> &fields)
{
    const auto text = [&fields](int i) { return fields.value(i).trimmed(); };
    // The first line of a file pasted below may keep its byte-order mark.
    const QByteArray first = text(0).startsWith("\xEF\xBB\xBF") ? text(0).mid(3) : text(0);
    if (first == "name" && text(1) == "species" && text(2) == "birthday" && text(3) == "sex")
        return true;
    if (isDiaryHeadingField(fields.value(0)) && fields.size() > 1)
        return true;
    return isReadingHeadings(fields) && readHeadings(fields).ours;
}

} // namespace ImportReaders
