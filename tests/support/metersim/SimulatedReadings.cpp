#include "SimulatedReadings.h"

#include <QRegularExpression>

using ProtocolReplies::StoredReading;

namespace SimulatedReadings {

StoredReading stored(const QDate &date, const QTime &time, int value, Slot slot, int protocol)
{
    StoredReading r;
    r.time = QDateTime(date, time, Qt::LocalTime);
    r.clockDate = date;
    r.clockTime = time;
    r.value = quint16(value);
    if (protocol == 3) {
        // Species in bits 7-6 (0 dog, 1 cat), slot in bits 5-4.
        r.flag = quint8((slot.cat ? 0x40 : 0x00) | ((slot.number - 1) << 4));
    } else {
        r.flag = slot.cat ? 2 : 1;
        r.breedIndex = qint8(slot.number);
    }
    return r;
}

QList<StoredReading> spread(int count, int protocol, const QDate &today)
{
    static const QTime times[] = { QTime(7, 30), QTime(12, 0), QTime(17, 30), QTime(22, 0) };
    constexpr int perDay = 4;
    const int days = (count + perDay - 1) / perDay;
    QList<StoredReading> readings;
    for (int i = 0; i < count; ++i) {
        const QDate day = today.addDays(i / perDay - days);
        Slot slot;
        slot.cat = i % 2 == 1;
        readings << stored(day, times[i % perDay], 80 + (i * 47) % 260, slot, protocol);
    }
    return readings;
}

QList<StoredReading> parse(const QString &text, int protocol, QString *error)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression slotPattern(
        QStringLiteral("^(dog|cat)([1-4])$"), QRegularExpression::CaseInsensitiveOption);
    QList<StoredReading> readings;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(blanks);
        const auto fail = [&](const QString &why) {
            if (error)
                *error = QStringLiteral("line %1: %2: %3").arg(n + 1).arg(why, line);
            return QList<StoredReading>();
        };
        if (fields.size() != 4)
            return fail(QStringLiteral("not \"DATE TIME VALUE SLOT\""));
        const QDate date = QDate::fromString(fields.at(0), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid() || date.year() < 2000 || date.year() > 2099)
            return fail(QStringLiteral("no date from 2000 to 2099 (yyyy-MM-dd)"));
        QTime time = QTime::fromString(fields.at(1), QStringLiteral("HH:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(fields.at(1), QStringLiteral("HH:mm"));
        if (!time.isValid())
            return fail(QStringLiteral("no time (HH:mm or HH:mm:ss)"));
        bool number = false;
        const int value = fields.at(2).toInt(&number);
        if (!number || value < 0 || value > 65535)
            return fail(QStringLiteral("no value from 0 to 65535"));
        const QRegularExpressionMatch m = slotPattern.match(fields.at(3));
        if (!m.hasMatch())
            return fail(QStringLiteral("no slot (dog1 to dog4, cat1 to cat4)"));
        Slot slot;
        slot.cat = m.captured(1).compare(QLatin1String("cat"), Qt::CaseInsensitive) == 0;
        slot.number = m.captured(2).toInt();
        readings << stored(date, time, value, slot, protocol);
    }
    if (error)
        error->clear();
    return readings;
}

} // namespace SimulatedReadings
