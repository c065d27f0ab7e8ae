#pragma once

// What the agent accepts from a client: one place for every limit.
#include <cstddef>
#include <string_view>

namespace agent {

// The largest request body, however it is sent.
constexpr size_t kMaxBody = 64u * 1024u * 1024u;

// Glucose in mg/dL: what a meter can report (its largest figure is 1023) and
// what the forms accept; zero or less is no reading. A meter reading marked
// Hi or Lo is kept whatever number comes with the mark.
constexpr double kMaxGlucoseMgdl = 1023.0;

// The longest text a request field may hold, in characters (UTF-16 units, as
// the forms count them); -1 for a key that is not a stored field.
int maxFieldLength(std::string_view key);

// The characters (UTF-16 units) of UTF-8 text.
size_t utf16Length(const char *utf8, size_t bytes);

// Whether UTF-8 text fits the field of that key.
bool fitsField(std::string_view key, std::string_view utf8);

} // namespace agent
