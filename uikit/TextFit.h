#pragma once

class QFontMetrics;
class QString;

// How a user's or a file's text is fitted into the room a view has for it:
// the start always shows and a cut is always marked.
namespace TextFit {

// The text whole when it fits in width pixels, else its start followed by
// "…". Never empty for a text that is not: at the least the mark shows.
QString elided(const QString &text, const QFontMetrics &metrics, int width);

} // namespace TextFit
