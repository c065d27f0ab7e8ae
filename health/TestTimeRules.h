#pragma once

#include <QJsonObject>
#include <QString>
#include <array>

// A pet's daily test schedule as the agent keeps it: the record's key, the
// pet and five times "HH:mm" on a 24-hour clock, slot order morning to night.
struct TestSchedule {
    static const int kSlots = 5;
    // before_breakfast_work, before_lunch_work, before_dinner_work,
    // night_work, sleep_work.
    static const char *slotKey(int slot);

    QString idx;
    QString pet_idx;
    std::array<QString, kSlots> times;

    // The seven fields from a "testschedule" object; missing or non-text
    // values give empty text.
    void readFrom(const QJsonObject &schedule);
    // The five times only, as an initialise reply brings them.
    void readTimesFrom(const QJsonObject &schedule);
    QJsonObject saveParameters() const;
};

// What one arrow click does to a slot's time, without widgets. Times are
// minutes of the day; the five slots form a ring (morning follows night) and
// a step may not bring a slot onto or past its neighbour.
namespace TestTimeRules {

using SlotMinutes = std::array<int, TestSchedule::kSlots>;

const int kHourStep = 60;
const int kMinuteStep = 10;
const int kNoon = 720;
const int kDay = 1440;

// Reads "HH:mm"; false when the text has no hour and minute part, so a
// broken reply never indexes past an empty text.
bool readTime(const QString &text, int *hour, int *minute);
QString timeText(int minutes);

// How a stored hour is shown on the 12-hour dial.
struct Dial {
    int hour = 0;
    bool pm = false;
};
Dial dialFor(int hour);

// The minutes of a slot set from the dial.
int minutesFromDial(bool pm, int hour, int minute);

// Whether a step to hour h and minute m of slot s is allowed. pm: the slot
// shows PM; box: the hour box's value after the click. The slot must stay
// more than the step away from its neighbour in the step's direction,
// measured round the clock.
bool checkChangeableTime(const SlotMinutes &times, int s, bool pm, int box, int h, int m, bool hourStep);
// Minutes from one time of the day forward to another, 0 to 1439.
int minutesAhead(int from, int to);
// The five times follow one another once round the day, none on another.
bool inRingOrder(const SlotMinutes &times);

// The outcome of a click.
struct Step {
    bool allowed = false;
    int minutes = 0; // the slot's new (or unchanged) time
    bool pm = false; // the AM/PM the slot shows afterwards
    int hourBox = 0; // what the hour box shows afterwards
    int minuteBox = 0; // what the minute box shows afterwards
};
// A click on the hour box that left it at `box` (the dial hour +-1, or
// unchanged at its ends).
Step hourClicked(const SlotMinutes &times, int s, bool pm, int box, int minuteShown);
// A click on the minute box that left it at `box`.
Step minuteClicked(const SlotMinutes &times, int s, bool pm, int hourShown, int box);

// The page's spin boxes: an hour box runs from -1 to 13 in
// steps of 1, a minute box from 0 to 50 in steps of 10, without wrapping.
int spinAfterClick(int value, bool up, bool hourBox);
// One click as a user makes it on a slot whose boxes show its stored time.
Step click(const SlotMinutes &times, int s, bool hourBox, bool up);

// "AM5:50": the time ten minutes before the given dial time.
QString labelTime(bool pm, int hour, int minute, const QString &am, const QString &pmText);

} // namespace TestTimeRules
