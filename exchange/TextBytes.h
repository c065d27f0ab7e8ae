#pragma once

// Checks on bytes that should be text, shared by the import's readers.
namespace TextBytes {

// The offset of the first byte that is no text (a zero byte, or not UTF-8:
// a broken or overlong sequence, a surrogate, beyond U+10FFFF), or -1.
int firstNonText(const char *data, int size);

} // namespace TextBytes
