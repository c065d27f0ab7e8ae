/*
 * Translates the schedule record to and from JSON and works out what an arrow click does to one of
 * its times. A click runs from the stored minutes to the dial, through spinAfterClick to the box's
 * new value, and then to hourClicked or minuteClicked. Both ask checkChangeableTime before they
 * build a Step holding the new time or the old one. The functions change none of the times they
 * are given, so the caller has to store the Step's minutes.
 */
#include "TestTimeRules.h"

#include "users/OwnerPetRecords.h"

#include <QDebug>
#include <QStringList>

namespace {
// The position is the slot number used for times and for the ring of neighbours, so the order must
// stay morning to night.
const char *const kSlotKeys[TestSchedule::kSlots]
    = { "before_breakfast_work", "before_lunch_work", "before_dinner_work", "night_work", "sleep_work" };
}

const char *TestSchedule::slotKey(int slot)
{
    return slot >= 0 && slot < kSlots ? kSlotKeys[slot] : nullptr;
}

void TestSchedule::readFrom(const QJsonObject &schedule)
{
    idx = jsonText(schedule.value(QLatin1String("idx")));
    pet_idx = jsonText(schedule.value(QLatin1String("pet_idx")));
    readTimesFrom(schedule);
}

void TestSchedule::readTimesFrom(const QJsonObject &schedule)
{
    for (int i = 0; i < kSlots; ++i)
        times[i] = jsonText(schedule.value(QLatin1String(kSlotKeys[i])));
}

QJsonObject TestSchedule::saveParameters() const
{
    QJsonObject o { { QStringLiteral("idx"), idx }, { QStringLiteral("pet_idx"), pet_idx } };
    for (int i = 0; i < kSlots; ++i)
        o.insert(QLatin1String(kSlotKeys[i]), times[i]);
    return o;
}

namespace TestTimeRules {

// Parts after the minute are ignored. The range is not checked here; inRingOrder rejects times
// outside the day.
bool readTime(const QString &text, int *hour, int *minute)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return false;
    bool hourOk = false;
    bool minuteOk = false;
    *hour = parts.at(0).toInt(&hourOk, 10);
    *minute = parts.at(1).toInt(&minuteOk, 10);
    return hourOk && minuteOk;
}

QString timeText(int minutes)
{
    return QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
}

// Midnight is shown as 0 AM, noon as 12 PM and 13 as 1 PM.
Dial dialFor(int hour)
{
    Dial dial;
    if (hour <= 11) {
        dial.hour = hour;
        dial.pm = false;
    } else {
        dial.hour = hour == 12 ? 12 : hour - 12;
        dial.pm = true;
    }
    return dial;
}

// The remainder makes 12 count as 0 before noon is added: 12 PM gives 720, 1:30 PM gives 60 + 30 +
// 720 = 810.
int minutesFromDial(bool pm, int hour, int minute)
{
    return (hour % 12) * 60 + minute + (pm ? kNoon : 0);
}

bool checkChangeableTime(const SlotMinutes &times, int s, bool pm, int box, int h, int m, bool hourStep)
{
    const int old = times[s];
    const int storedHour = old / 60;
    int candidate;
    // A PM hour gets twelve added, except when noon steps down to 11, which is 11 AM.
    if (pm && h != 12)
        candidate = (storedHour == 12 && box == 11) ? h * 60 + m : (h + 12) * 60 + m;
    else
        candidate = h * 60 + m;

    bool later;
    // 11 PM stepped up shows 12, which would be read as noon and taken for a step back.
    if (storedHour == 23 && box == 12) {
        later = true;
    } else if (storedHour == 0 && box == -1) {
        later = false;
    } else {
        qDebug() << storedHour << box << "previous Time : " << old << "current Time : " << candidate;
        // A box that stayed at its end gives the old time again and is checked as a step forward.
        later = candidate >= old;
    }
    const int step = hourStep ? kHourStep : kMinuteStep;
    // The gap to a neighbour is measured round the clock, so no step crosses
    // one at midnight either.
    if (later) {
        const int next = times[(s + 1) % TestSchedule::kSlots];
        qDebug() << "increase"
                 << "nextTime : " << next;
        // Strictly more than the step: at 18:00 with the next slot at 19:00 the gap is 60 and an
        // hour step is refused; at 19:10 it is allowed.
        return minutesAhead(old, next) > step;
    }
    const int previous = times[(s + TestSchedule::kSlots - 1) % TestSchedule::kSlots];
    qDebug() << "decrease"
             << "preTime : " << previous;
    return minutesAhead(previous, old) > step;
}

// The remainder can be negative in C++, so a day is added: from 23:00 to 06:00 is -1020, then 420.
int minutesAhead(int from, int to)
{
    return ((to - from) % kDay + kDay) % kDay;
}

// The gaps always add up to whole days. 07:00, 12:00, 18:00, 22:00, 23:00 gives 1440; with the
// second and third swapped it is 2880, so the order is wrong.
bool inRingOrder(const SlotMinutes &times)
{
    int round = 0;
    for (int i = 0; i < TestSchedule::kSlots; ++i) {
        if (times[i] < 0 || times[i] >= kDay)
            return false;
        const int gap = minutesAhead(times[i], times[(i + 1) % TestSchedule::kSlots]);
        if (gap == 0)
            return false;
        round += gap;
    }
    // Once round the clock from morning to morning, no slot passed.
    return round == kDay;
}

Step hourClicked(const SlotMinutes &times, int s, bool pm, int box, int minuteShown)
{
    const int old = times[s];
    const int storedHour = old / 60;
    const bool storedPm = old > kNoon - 1;
    Step step;
    step.minuteBox = minuteShown;
    if (!checkChangeableTime(times, s, pm, box, box, minuteShown, true)) {
        qDebug() << "false";
        step.minutes = old;
        step.pm = pm;
        // A refused click must put the box back to the stored hour. Noon needs its own cases,
        // because the remainder in the last branch would show 0.
        if (storedHour == 11 && box == 12)
            step.hourBox = 11;
        else if (storedHour == 12 && box == 13)
            step.hourBox = 12;
        else if (storedHour == 23 && box == 12)
            step.hourBox = 11;
        else if (storedHour == 0 && box == -1)
            step.hourBox = 0;
        else if (storedHour == 12 && box == 11)
            step.hourBox = 12;
        else if (storedHour == 13 && box == 0)
            step.hourBox = 1;
        else
            step.hourBox = storedPm ? storedHour % 12 : storedHour;
        return step;
    }
    int hour = box;
    bool newPm = storedPm;
    // Where the dial passes noon or midnight, the box value is replaced and AM/PM set anew. 23:30
    // stepped up arrives as 12 and becomes 0 AM, 30 minutes.
    if (storedHour == 11 && box == 12) {
        newPm = true;
    } else if (storedHour == 12 && box == 13) {
        hour = 1;
        newPm = true;
    } else if (storedHour == 23 && box == 12) {
        hour = 0;
        newPm = false;
    } else if (storedHour == 0 && box == -1) {
        hour = 11;
        newPm = true;
    } else if (storedHour == 12 && box == 11) {
        hour = 11;
        newPm = false;
    } else if (storedHour == 13 && box == 0) {
        hour = 12;
        newPm = true;
    }
    step.allowed = true;
    step.hourBox = hour;
    step.pm = newPm;
    step.minutes = minutesFromDial(newPm, hour, minuteShown);
    return step;
}

Step minuteClicked(const SlotMinutes &times, int s, bool pm, int hourShown, int box)
{
    const int old = times[s];
    Step step;
    step.hourBox = hourShown;
    if (!checkChangeableTime(times, s, pm, hourShown, hourShown, box, false)) {
        qDebug() << "false";
        step.minutes = old;
        step.pm = pm;
        step.minuteBox = old % 60;
        return step;
    }
    step.allowed = true;
    // AM/PM comes from the stored time, since a minute click never carries into the hour.
    step.pm = old > kNoon - 1;
    step.minutes = minutesFromDial(step.pm, hourShown, box);
    step.minuteBox = step.minutes % 60;
    return step;
}

// A step past the end leaves the value as it was. The hour's extra values -1 and 13 let
// hourClicked see a step beyond the dial.
int spinAfterClick(int value, bool up, bool hourBox)
{
    const int step = hourBox ? 1 : 10;
    const int next = up ? value + step : value - step;
    if (next > (hourBox ? 13 : 50) || next < (hourBox ? -1 : 0))
        return value;
    return next;
}

Step click(const SlotMinutes &times, int s, bool hourBox, bool up)
{
    const int old = times[s];
    const Dial dial = dialFor(old / 60);
    const int minute = old % 60;
    if (hourBox)
        return hourClicked(times, s, dial.pm, spinAfterClick(dial.hour, up, true), minute);
    return minuteClicked(times, s, dial.pm, dial.hour, spinAfterClick(minute, up, false));
}

QString labelTime(bool pm, int hour, int minute, const QString &am, const QString &pmText)
{
    int total = hour * 60 + minute + (pm && hour != 12 ? kNoon : 0);
    // Midnight wraps to 23:50 of the day before. AM/PM is then chosen from the earlier time, so
    // 12:00 PM is labelled AM 11:50.
    const int t = total == 0 ? kDay - 10 : total - 10;
    const int shownHour = t / 60 - (t >= 780 ? 12 : 0);
    return (t <= 719 ? am : pmText) + QString::number(shownHour) + QLatin1Char(':') + QString::number(t % 60);
}

} // namespace TestTimeRules
