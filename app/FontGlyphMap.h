#pragma once

#include <QByteArray>

// Qt's PDF writer names each embedded glyph by the lowest character that the
// font maps to it. NanumGothic maps every control character to its blank
// glyph and lets some glyphs stand for two or three characters (the en dash
// for the soft hyphen too, each common Hanja for its Kangxi radical too), so
// the text layer of a PDF read U+0001 for each blank and another character
// for those. A font whose glyphs each stand for one character reads as drawn.
namespace FontGlyphMap {
// The TrueType font with a character map that gives no control character a
// glyph and every other character a glyph of its own: a character that
// shared its glyph with a lower one gets a copy of it, so every glyph looks
// and measures as before. The font unchanged when it is not one this can
// rewrite (not TrueType outlines, tables that count glyphs, damaged).
QByteArray withOneGlyphPerCharacter(const QByteArray &font);
} // namespace FontGlyphMap
