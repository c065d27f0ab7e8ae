/*
 * Tells UTF-8 text from other bytes by decoding multi-byte sequences by hand. firstNonText() steps
 * over whole sequences, while isCutSequence() judges only the bytes that are there.
 */
#include "TextBytes.h"

namespace TextBytes {

namespace {

// The length of the UTF-8 sequence a byte begins, 0 when it begins none.
int leadLength(unsigned char c)
{
    if (c >= 0xC2 && c <= 0xDF)
        return 2;
    if (c >= 0xE0 && c <= 0xEF)
        return 3;
    if (c >= 0xF0 && c <= 0xF4)
        return 4;
    return 0;
}

// Length of the valid UTF-8 sequence at p, 0 when there is none.
int sequence(const unsigned char *p, int n)
{
    // Both tables are indexed by sequence length: the payload bits of the lead byte, and the
    // smallest code that needs that length.
    static const unsigned int leadBits[] = { 0, 0, 0x1F, 0x0F, 0x07 };
    static const unsigned int least[] = { 0, 0, 0x80, 0x800, 0x10000 };
    const int len = leadLength(p[0]);
    if (len == 0 || len > n)
        return 0;
    unsigned int code = p[0] & leadBits[len];
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // E0 80 80 decodes to 0, below 0x800, and is overlong; ED A0 80 gives the surrogate 0xD800.
    if (code < least[len] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

bool isCutSequence(const char *data, int size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    // A byte that begins no sequence has length 0, so it is turned down here as well.
    if (size < 1 || size >= leadLength(p[0]))
        return false;
    for (int i = 1; i < size; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return false;
    }
    return true;
}

int firstNonText(const char *data, int size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    for (int i = 0; i < size;) {
        if (p[i] >= 0x80) {
            const int len = sequence(p + i, size - i);
            if (len == 0)
                return i;
            i += len;
        } else if (p[i] == 0) {
            return i;
        } else {
            ++i;
        }
    }
    return -1;
}

} // namespace TextBytes
