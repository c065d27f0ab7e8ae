#pragma once

// Checks on bytes that should be text, shared by the import's readers and
// the export's writers.
namespace TextBytes {

// A character XML can hold.
inline bool isXmlChar(unsigned int c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// The offset of the first byte that is no text (a zero byte, or not UTF-8:
// a broken or overlong sequence, a surrogate, beyond U+10FFFF), or -1.
int firstNonText(const char *data, int size);

// The bytes are the start of a UTF-8 character whose further bytes are missing,
// as at the end of a file cut inside that character.
bool isCutSequence(const char *data, int size);

} // namespace TextBytes
