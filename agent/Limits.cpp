#include "Limits.h"

namespace agent {

namespace {

struct FieldLimit {
    std::string_view key;
    int length;
};

// Names and free texts as long as the forms let them be typed; codes, dates
// and numbers a little longer than any form writes them.
constexpr int kName = 100;
constexpr int kEmail = 254;
constexpr int kMemo = 2000;
constexpr int kList = 1000; // insulin names and amounts joined by "|"
constexpr int kCode = 16;
constexpr int kNumber = 32;
constexpr int kDate = 40;

constexpr FieldLimit kFields[] = {
    // owners
    { "owner_name", kName },
    { "owner_birthday", kDate },
    { "owner_birthdayNum", kDate },
    { "owner_gender", kCode },
    { "owner_email", kEmail },
    { "owner_dr_name", kName },
    { "owner_dr_number", kEmail },
    { "owner_hospital_name", kName },
    // pets
    { "pet_name", kName },
    { "pet_birthday", kDate },
    { "pet_birthdayNum", kDate },
    { "pet_sex", kCode },
    { "pet_color", kName },
    { "pet_size", kName },
    { "pet_species", kCode },
    { "pet_breed", kName },
    // health record
    { "height_upper", kNumber },
    { "height__upper_unit", kCode },
    { "height", kNumber },
    { "height_unit", kCode },
    { "weight", kNumber },
    { "weight_unit", kCode },
    { "body_mess", kNumber },
    { "time_of_diagnosis", kDate },
    { "is_insulin", kCode },
    { "insulin_starting_period", kDate },
    { "insulins", kList },
    { "begin_propose", kNumber },
    { "end_propose", kNumber },
    { "hypoglycemia", kNumber },
    { "hyperglycemia", kNumber },
    // test schedule
    { "before_breakfast_work", kCode },
    { "before_lunch_work", kCode },
    { "before_dinner_work", kCode },
    { "night_work", kCode },
    { "sleep_work", kCode },
    // readings
    { "glucose_data", kNumber },
    { "glucose_unit", kCode },
    { "time", kDate },
    { "dDate", kNumber },
    { "manual", kName }, // a meter's serial number, or "Y"
    { "memo", kMemo },
    { "exercise", kCode },
    { "meal", kCode },
    { "insulin_type", kList },
    { "insulin_amount", kList },
    { "flag_cs", kCode },
    { "flag_meal", kCode },
    { "flag_hilo", kCode },
    { "flag_fasting", kCode },
    { "flag_nomark", kCode },
    { "flag_ketone", kCode },
    { "flag_ext", kCode },
    { "cloud", kCode },
    { "breed", kCode },
    { "update_date_time", kDate },
    // keys and queries
    { "owner_idx", kNumber },
    { "pet_idx", kNumber },
    { "idx", kNumber },
    { "order", kCode },
    { "days", kNumber },
    { "from_date", kDate },
    { "to_date", kDate },
};

} // namespace

int maxFieldLength(std::string_view key)
{
    for (const FieldLimit &f : kFields)
        if (f.key == key)
            return f.length;
    return -1;
}

size_t utf16Length(const char *utf8, size_t bytes)
{
    size_t n = 0;
    for (size_t i = 0; i < bytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) != 0x80)
            ++n; // a sequence starts
        if (c >= 0xF0)
            ++n; // beyond the basic plane: two UTF-16 units
    }
    return n;
}

bool fitsField(std::string_view key, std::string_view utf8)
{
    const int max = maxFieldLength(key);
    return max < 0 || utf16Length(utf8.data(), utf8.size()) <= size_t(max);
}

} // namespace agent
