/*
 * Rewrites a TrueType font so that no two characters share a glyph: the first character on a glyph
 * keeps it, and later ones get copies appended after the existing glyphs. withOneGlyphPerCharacter
 * splits the font into tables, decodes the Unicode map, hands out glyphs, then rebuilds the tables
 * that depend on the glyph count before assemble writes new offsets and checksums. Existing glyph
 * numbers do not change, so references between glyphs still hold. The font comes back as it was
 * when its form is not handled or nothing needs altering.
 */
#include "FontGlyphMap.h"

#include <QtEndian>
#include <map>
#include <vector>

namespace {

// Packs four letters with the first in the highest byte, so the result compares directly with a
// tag read by u32: "head" becomes 0x68656164.
constexpr quint32 tagOf(const char *name)
{
    return quint32(uchar(name[0])) << 24 | quint32(uchar(name[1])) << 16 | quint32(uchar(name[2])) << 8
        | quint32(uchar(name[3]));
}

// Tables in tag order, the order a font's directory lists them in.
using Tables = std::map<quint32, QByteArray>;
using CharacterMap = std::map<quint32, quint32>;

// Does no bounds check of its own: the caller must have made sure that both bytes lie inside data.
quint16 u16(const QByteArray &data, quint32 at)
{
    return qFromBigEndian<quint16>(data.constData() + at);
}

quint32 u32(const QByteArray &data, quint32 at)
{
    return qFromBigEndian<quint32>(data.constData() + at);
}

void put16(QByteArray &data, quint32 at, quint16 value)
{
    qToBigEndian(value, data.data() + at);
}

void put32(QByteArray &data, quint32 at, quint32 value)
{
    qToBigEndian(value, data.data() + at);
}

void append16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void append32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void padToFour(QByteArray &data)
{
    while (data.size() % 4)
        data.append('\0');
}

// Sums big-endian 32-bit words, wrapping on overflow. The table is taken by value because the
// padding must not reach the caller's copy.
quint32 checksum(QByteArray data)
{
    padToFour(data);
    quint32 sum = 0;
    for (int at = 0; at < data.size(); at += 4)
        sum += u32(data, at);
    return sum;
}

// Drawn as nothing or moved the pen in the text that reached the painter, so
// never a glyph of the page; NanumGothic gives them its blank.
bool isControl(quint32 character)
{
    return character < 0x20 || (character >= 0x7F && character < 0xA0);
}

bool readTables(const QByteArray &font, Tables &tables)
{
    if (font.size() < 12)
        return false;
    const quint32 version = u32(font, 0);
    if (version != 0x00010000 && version != tagOf("true"))
        return false;
    const quint32 count = u16(font, 4);
    if (12 + 16 * count > quint32(font.size()))
        return false;
    for (quint32 i = 0; i < count; ++i) {
        const quint32 record = 12 + 16 * i;
        const quint32 offset = u32(font, record + 8), length = u32(font, record + 12);
        // Comparing length with what remains after offset avoids the sum offset + length, which
        // could wrap past 32 bits and pass.
        if (offset > quint32(font.size()) || length > quint32(font.size()) - offset)
            return false;
        tables[u32(font, record)] = font.mid(int(offset), int(length));
    }
    return true;
}

// The characters of a format 4 subtable that have a glyph.
bool readFormat4(const QByteArray &cmap, quint32 at, CharacterMap &map)
{
    const quint32 size = quint32(cmap.size());
    if (at + 14 > size)
        return false;
    const quint32 end = at + u16(cmap, at + 2);
    const quint32 segments = u16(cmap, at + 6) / 2;
    // Four parallel arrays of one 16-bit word per segment, with a padding word after the first.
    // For a subtable at 12 with 3 segments: ends at 26, starts at 34, deltas at 40, range offsets
    // at 46.
    const quint32 ends = at + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                  rangeOffsets = deltas + 2 * segments;
    if (end > size || rangeOffsets + 2 * segments > end)
        return false;
    for (quint32 s = 0; s < segments; ++s) {
        const quint32 first = u16(cmap, starts + 2 * s), last = u16(cmap, ends + 2 * s);
        const quint16 delta = u16(cmap, deltas + 2 * s), rangeOffset = u16(cmap, rangeOffsets + 2 * s);
        // U+FFFF is no character; the closing segment holds only it.
        for (quint32 c = first; c <= last && c < 0xFFFF; ++c) {
            quint16 glyph = 0;
            if (rangeOffset == 0) {
                // The sum is meant to wrap at 16 bits, which is how a delta lowers a number: 0x41
                // + 0xFFC2 gives glyph 3.
                glyph = quint16(c + delta);
            } else {
                // A range offset counts from the position of its own word in the array, not from
                // the start of the subtable.
                const quint32 slot = rangeOffsets + 2 * s + rangeOffset + 2 * (c - first);
                if (slot + 2 > end)
                    return false;
                glyph = u16(cmap, slot);
                if (glyph)
                    glyph = quint16(glyph + delta);
            }
            if (glyph)
                map[c] = glyph;
        }
    }
    return true;
}

// The Unicode map of a font that maps only characters of the first plane.
bool readCharacterMap(const QByteArray &cmap, CharacterMap &map)
{
    if (cmap.size() < 4)
        return false;
    const quint32 count = u16(cmap, 2);
    if (4 + 8 * count > quint32(cmap.size()))
        return false;
    // Stays -1 while no Unicode subtable is found. With several, the last one listed is read.
    qint64 unicode = -1;
    for (quint32 i = 0; i < count; ++i) {
        const quint16 platform = u16(cmap, 4 + 8 * i), encoding = u16(cmap, 6 + 8 * i);
        const quint32 offset = u32(cmap, 8 + 8 * i);
        if (offset + 2 > quint32(cmap.size()))
            return false;
        const quint16 format = u16(cmap, offset);
        const bool isUnicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!isUnicode)
            continue;
        // Characters past the first plane would need a map of another form.
        if (format != 4)
            return false;
        unicode = offset;
    }
    return unicode >= 0 && readFormat4(cmap, quint32(unicode), map);
}

// A run of consecutive characters, both ends included. Where glyphs are listed, delta is 0 and
// there is one entry for each character from first to last.
struct Segment {
    quint32 first, last;
    quint16 delta;
    std::vector<quint16> glyphs; // empty: each glyph is the character plus delta
};

// A format 4 subtable for the map: runs of characters whose glyphs follow
// one another take a segment each, the rest list their glyphs. Empty when
// it would pass the 64 KiB the form allows.
QByteArray format4(const CharacterMap &map)
{
    const std::vector<std::pair<quint32, quint32>> entries(map.begin(), map.end());
    const auto deltaAt = [&entries](size_t i) { return quint16(entries[i].second - entries[i].first); };
    std::vector<Segment> segments;
    for (size_t i = 0; i < entries.size();) {
        size_t end = i + 1;
        // Finds the end of a run without gaps in the character codes, as a segment cannot skip a
        // character.
        while (end < entries.size() && entries[end].first == entries[end - 1].first + 1)
            ++end;
        // Within a run of characters: a segment of its own costs 8 bytes, a
        // listed glyph 2.
        const size_t none = entries.size();
        size_t listed = none;
        // Turns the pending characters from listed up to, but not including, upto into one segment
        // with a glyph list; does nothing when none are pending.
        const auto closeList = [&](size_t upto) {
            if (listed == none)
                return;
            Segment segment { entries[listed].first, entries[upto - 1].first, 0, {} };
            for (size_t k = listed; k < upto; ++k)
                segment.glyphs.push_back(quint16(entries[k].second));
            segments.push_back(segment);
            listed = none;
        };
        // Walks the run in stretches of equal delta. A stretch in the middle of a list splits it
        // and adds two segments, 16 bytes, which is what 8 listed glyphs cost. With glyphs 50, 40,
        // then 60 to 69 for 0x41 to 0x4C, the first two are listed and the other ten form a delta
        // segment.
        for (size_t k = i; k < end;) {
            size_t next = k + 1;
            while (next < end && deltaAt(next) == deltaAt(k))
                ++next;
            if (next - k >= 8 || (k == i && next == end)) {
                closeList(k);
                segments.push_back({ entries[k].first, entries[next - 1].first, deltaAt(k), {} });
            } else if (listed == none) {
                listed = k;
            }
            k = next;
        }
        closeList(end);
        i = end;
    }
    // The format requires a last segment ending at 0xFFFF. Its delta of 1 wraps to glyph 0, the
    // missing glyph.
    segments.push_back({ 0xFFFF, 0xFFFF, 1, {} });

    const quint32 count = quint32(segments.size());
    quint32 listedGlyphs = 0;
    for (const Segment &segment : segments)
        listedGlyphs += quint32(segment.glyphs.size());
    // The 16 bytes are the 14-byte header and the padding word after the end codes; each segment
    // takes four words.
    const quint32 length = 16 + 8 * count + 2 * listedGlyphs;
    if (length > 0xFFFF)
        return QByteArray();
    // The search fields come from the largest power of two not above count. For 5 segments,
    // entrySelector is 2, searchRange 8 and the remainder 10 - 8 = 2.
    quint16 entrySelector = 0;
    while ((2u << entrySelector) <= count)
        ++entrySelector;
    const quint16 searchRange = quint16(2u << entrySelector);
    QByteArray out;
    append16(out, 4);
    append16(out, quint16(length));
    append16(out, 0);
    append16(out, quint16(2 * count));
    append16(out, searchRange);
    append16(out, entrySelector);
    append16(out, quint16(2 * count - searchRange));
    for (const Segment &segment : segments)
        append16(out, quint16(segment.last));
    append16(out, 0);
    for (const Segment &segment : segments)
        append16(out, quint16(segment.first));
    for (const Segment &segment : segments)
        append16(out, segment.delta);
    quint32 glyphAt = 0;
    for (quint32 s = 0; s < count; ++s) {
        const Segment &segment = segments[s];
        // From this word, 2 * (count - s) bytes lead to the end of the array, where the lists
        // begin, and glyphAt skips the lists of earlier segments. With 3 segments, s = 1 and 4
        // glyphs before it, the offset is 4 + 8 = 12. Zero means that delta alone applies.
        append16(out, segment.glyphs.empty() ? 0 : quint16(2 * (count - s) + 2 * glyphAt));
        glyphAt += quint32(segment.glyphs.size());
    }
    for (const Segment &segment : segments) {
        for (quint16 glyph : segment.glyphs)
            append16(out, glyph);
    }
    return out;
}

// Needs a head table whose checksum adjustment, the four bytes at offset 8, is already zero, since
// both its own checksum and the whole file's are taken that way.
QByteArray assemble(const Tables &tables, quint32 version)
{
    const quint32 count = quint32(tables.size());
    quint16 entrySelector = 0;
    while ((2u << entrySelector) <= count)
        ++entrySelector;
    const quint16 searchRange = quint16(16u << entrySelector);
    QByteArray out;
    append32(out, version);
    append16(out, quint16(count));
    append16(out, searchRange);
    append16(out, entrySelector);
    append16(out, quint16(16 * count - searchRange));
    quint32 offset = 12 + 16 * count;
    quint32 headAt = 0;
    for (const auto &table : tables) {
        append32(out, table.first);
        append32(out, checksum(table.second));
        append32(out, offset);
        append32(out, quint32(table.second.size()));
        if (table.first == tagOf("head"))
            headAt = offset;
        // Rounds up to four bytes, 54 to 56, and must match the padding written below. It does
        // because the directory itself is a multiple of four bytes long.
        offset += (quint32(table.second.size()) + 3) & ~3u;
    }
    for (const auto &table : tables) {
        out.append(table.second);
        padToFour(out);
    }
    // Written last, as it depends on all other bytes: it makes the whole file sum to 0xB1B0AFBA.
    put32(out, headAt + 8, 0xB1B0AFBAu - checksum(out));
    return out;
}

} // namespace

namespace FontGlyphMap {

QByteArray withOneGlyphPerCharacter(const QByteArray &font)
{
    Tables tables;
    if (!readTables(font, tables))
        return font;
    for (const char *needed : { "cmap", "glyf", "loca", "head", "hhea", "hmtx", "maxp" }) {
        if (!tables.count(tagOf(needed)))
            return font;
    }
    // Tables with an entry per glyph that new glyphs would leave short.
    for (const char *counting : { "hdmx", "LTSH", "VDMX", "vmtx", "gvar", "HVAR", "EBLC", "CBLC", "sbix" }) {
        if (tables.count(tagOf(counting)))
            return font;
    }
    // References into a std::map stay valid when post and OS/2 are looked up later, which may
    // insert entries. Those to glyf, loca and hmtx show the old contents until the new tables are
    // stored at the end.
    QByteArray &head = tables[tagOf("head")];
    QByteArray &hhea = tables[tagOf("hhea")];
    QByteArray &maxp = tables[tagOf("maxp")];
    const QByteArray &glyf = tables[tagOf("glyf")];
    const QByteArray &loca = tables[tagOf("loca")];
    const QByteArray &hmtx = tables[tagOf("hmtx")];
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6)
        return font;

    const quint32 glyphs = u16(maxp, 4);
    const bool longOffsets = u16(head, 50) == 1;
    // loca has one entry more than there are glyphs, so that the last glyph has an end as well.
    if (quint32(loca.size()) < (glyphs + 1) * (longOffsets ? 4 : 2))
        return font;
    std::vector<quint32> offsets;
    for (quint32 g = 0; g <= glyphs; ++g) {
        // Short entries hold half the real offset: a stored 100 means byte 200.
        offsets.push_back(longOffsets ? u32(loca, 4 * g) : 2u * u16(loca, 2 * g));
        if (offsets.back() > quint32(glyf.size()) || (g > 0 && offsets[g] < offsets[g - 1]))
            return font;
    }
    // Only the first metrics glyphs have an advance and a bearing; the rest store a bearing alone
    // and share the last advance.
    const quint32 metrics = u16(hhea, 34);
    if (metrics == 0 || metrics > glyphs || quint32(hmtx.size()) < 4 * metrics + 2 * (glyphs - metrics))
        return font;

    CharacterMap map;
    if (!readCharacterMap(tables[tagOf("cmap")], map))
        return font;
    CharacterMap oneEach;
    std::vector<quint32> copied; // the glyph each new one copies
    std::vector<bool> taken(glyphs, false);
    bool dropped = false;
    // Characters come in ascending order, so the lowest one keeps the glyph. In a font of 100
    // glyphs where U+0020 and U+00A0 both use glyph 3, U+0020 keeps 3, U+00A0 gets 100, and copied
    // holds 3.
    for (const auto &entry : map) {
        const quint32 glyph = entry.second;
        if (isControl(entry.first) || glyph >= glyphs) {
            dropped = true;
            continue;
        }
        if (!taken[glyph]) {
            taken[glyph] = true;
            oneEach[entry.first] = glyph;
        } else {
            oneEach[entry.first] = glyphs + quint32(copied.size());
            copied.push_back(glyph);
        }
    }
    if (!dropped && copied.empty())
        return font;
    const quint32 total = glyphs + quint32(copied.size());
    const QByteArray subtable = format4(oneEach);
    // The glyph count is a 16-bit field. A larger total would also have been cut short inside
    // format4, so that subtable is thrown away here.
    if (total > 0xFFFF || subtable.isEmpty())
        return font;

    // Version 0 and a single record, for platform 3, encoding 1; its subtable follows at byte 12,
    // after the 4-byte header and the 8-byte record.
    QByteArray cmap;
    append16(cmap, 0);
    append16(cmap, 1);
    append16(cmap, 3);
    append16(cmap, 1);
    append32(cmap, 12);
    cmap.append(subtable);

    // Copies start on a four-byte boundary, after the last glyph's padding.
    QByteArray newGlyf = glyf.left(int(offsets[glyphs]));
    padToFour(newGlyf);
    QByteArray newLoca;
    // Old glyphs keep their place at the front of glyf, so their offsets carry over, now in the
    // long form whatever the font used before.
    for (quint32 g = 0; g < glyphs; ++g)
        append32(newLoca, offsets[g]);
    // Ends the last old glyph and starts the first copy. Each round below adds the end of its
    // copy, which gives total + 1 entries; a glyph without an outline adds no bytes.
    append32(newLoca, quint32(newGlyf.size()));
    for (quint32 source : copied) {
        newGlyf.append(glyf.mid(int(offsets[source]), int(offsets[source + 1] - offsets[source])));
        padToFour(newGlyf);
        append32(newLoca, quint32(newGlyf.size()));
    }

    // Every glyph gets its own advance, so copies keep theirs wherever they stand.
    const auto advance = [&](quint32 g) { return u16(hmtx, 4 * qMin(g, metrics - 1)); };
    // Bearings past the full pairs follow as single words: with metrics 1, glyph 5 has its bearing
    // at byte 4 + 2 * 4 = 12.
    const auto bearing
        = [&](quint32 g) { return g < metrics ? u16(hmtx, 4 * g + 2) : u16(hmtx, 4 * metrics + 2 * (g - metrics)); };
    QByteArray newHmtx;
    for (quint32 g = 0; g < total; ++g) {
        const quint32 source = g < glyphs ? g : copied[g - glyphs];
        append16(newHmtx, advance(source));
        append16(newHmtx, bearing(source));
    }

    // Declares the long offsets that newLoca is written with.
    put16(head, 50, 1);
    // Cleared for assemble, which sums the file before it fills this field in.
    put32(head, 8, 0);
    // Equals the glyph count because newHmtx holds a full pair for every glyph.
    put16(hhea, 34, quint16(total));
    put16(maxp, 4, quint16(total));
    // Glyph names (post format 2) are listed per glyph: the font goes without.
    QByteArray &post = tables[tagOf("post")];
    if (post.size() >= 32 && u32(post, 0) != 0x00030000) {
        post.truncate(32);
        put32(post, 0, 0x00030000);
    }
    QByteArray &os2 = tables[tagOf("OS/2")];
    if (os2.size() >= 68 && !oneEach.empty()) {
        // The lowest and highest mapped characters, which may have moved now that control
        // characters are gone.
        put16(os2, 64, quint16(oneEach.begin()->first));
        put16(os2, 66, quint16(oneEach.rbegin()->first));
    }
    // Looking a table up above creates an empty entry when the font has none; it must go, or
    // assemble would list it.
    if (post.isEmpty())
        tables.erase(tagOf("post"));
    if (os2.isEmpty())
        tables.erase(tagOf("OS/2"));
    // Stored only after the copies and metrics are built, since those read the old tables through
    // the references taken above.
    tables[tagOf("cmap")] = cmap;
    tables[tagOf("glyf")] = newGlyf;
    tables[tagOf("loca")] = newLoca;
    tables[tagOf("hmtx")] = newHmtx;
    return assemble(tables, u32(font, 0));
}

} // namespace FontGlyphMap
