#include "TextBytes.h"

namespace TextBytes {

namespace {

// Length of the valid UTF-8 sequence at p, 0 when there is none.
int sequence(const unsigned char *p, int n)
{
    const unsigned char c = p[0];
    int len = 0;
    unsigned int min = 0, code = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        code = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        code = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        code = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (len > n)
        return 0;
    for (int i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

bool isCutSequence(const char *data, int size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    if (size < 1)
        return false;
    const int len = p[0] >= 0xC2 && p[0] <= 0xDF ? 2
        : p[0] >= 0xE0 && p[0] <= 0xEF           ? 3
        : p[0] >= 0xF0 && p[0] <= 0xF4           ? 4
                                                 : 0;
    if (size >= len)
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
