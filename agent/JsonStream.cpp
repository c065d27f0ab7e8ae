/*
 * Reads JSON by moving one pointer, m_p, forward over a buffer the caller owns, without building a
 * tree. The caller pulls values in the order they stand in the text; value() picks the reader by
 * the first character, and container() calls value() again for each member, so nested content is
 * checked as it is skipped. Null output pointers mean check only. A false from string(), number()
 * or container() can leave m_p partway through the text, so the caller can't go on from there.
 */
#include "JsonStream.h"

#include <cstring>

namespace agent {

namespace {

// Bounds the recursion between value() and container(), so deeply nested input cannot use up the
// stack.
const int kMaxDepth = 64;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The top bits go in the lead byte and six bits in each byte after it: U+20AC becomes E2 82 AC.
// Surrogates must be ruled out before the call, as nothing here refuses them.
void appendUtf8(std::string *out, unsigned cp)
{
    if (cp < 0x80) {
        out->push_back(char(cp));
    } else if (cp < 0x800) {
        out->push_back(char(0xC0 | (cp >> 6)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(char(0xE0 | (cp >> 12)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (cp >> 18)));
        out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Length of a well-formed UTF-8 sequence starting at p, 0 when it is not one.
int utf8Length(const unsigned char *p, const unsigned char *end)
{
    const unsigned char c = p[0];
    int n;
    unsigned min;
    unsigned cp;
    // C0 and C1 could only start overlong forms of ASCII, and 80 to BF only continue a sequence,
    // so none of them may lead.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        min = 0x80;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        min = 0x800;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        min = 0x10000;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // Checked before the loop reads p[i], so a sequence cut off by the end of the buffer is not
    // read past it.
    if (end - p < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Refuses what the lead byte alone lets through: overlong forms (E0 80 80 gives 0, below
    // 0x800), surrogates, and values past the last code point, such as F4 90 80 80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

bool JsonStream::atEnd()
{
    while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
        ++m_p;
    return m_p == m_end;
}

char JsonStream::peek()
{
    // A zero byte in the text also gives 0, so only atEnd() tells the two apart.
    return atEnd() ? 0 : *m_p;
}

bool JsonStream::take(char c)
{
    if (peek() != c)
        return false;
    ++m_p;
    return true;
}

// On failure, out may hold the part read so far.
bool JsonStream::string(std::string *out)
{
    if (!take('"'))
        return false;
    if (out)
        out->clear();
    while (m_p < m_end) {
        // Copy a run of plain characters at once.
        const char *run = m_p;
        // Stops at whatever needs a closer look: the quote, a backslash, a control character or a
        // non-ASCII byte.
        while (m_p < m_end) {
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                break;
            ++m_p;
        }
        if (out)
            out->append(run, size_t(m_p - run));
        if (m_p == m_end)
            return false;
        const auto c = static_cast<unsigned char>(*m_p);
        if (c == '"') {
            ++m_p;
            return true;
        }
        if (c < 0x20)
            return false;
        if (c >= 0x80) {
            const int n = utf8Length(
                reinterpret_cast<const unsigned char *>(m_p), reinterpret_cast<const unsigned char *>(m_end));
            if (n == 0)
                return false;
            if (out)
                out->append(m_p, size_t(n));
            m_p += n;
            continue;
        }
        // An escape.
        if (++m_p == m_end)
            return false;
        // m_p now stands past the escape letter, which is where hex4 expects its digits.
        const char e = *m_p++;
        switch (e) {
        case '"':
            if (out)
                out->push_back('"');
            break;
        case '\\':
            if (out)
                out->push_back('\\');
            break;
        case '/':
            if (out)
                out->push_back('/');
            break;
        case 'b':
            if (out)
                out->push_back('\b');
            break;
        case 'f':
            if (out)
                out->push_back('\f');
            break;
        case 'n':
            if (out)
                out->push_back('\n');
            break;
        case 'r':
            if (out)
                out->push_back('\r');
            break;
        case 't':
            if (out)
                out->push_back('\t');
            break;
        case 'u': {
            auto hex4 = [this](unsigned *v) {
                if (m_end - m_p < 4)
                    return false;
                *v = 0;
                for (int i = 0; i < 4; ++i) {
                    const int h = hexValue(m_p[i]);
                    if (h < 0)
                        return false;
                    *v = *v * 16 + unsigned(h);
                }
                m_p += 4;
                return true;
            };
            unsigned cp = 0;
            if (!hex4(&cp))
                return false;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                unsigned low = 0;
                if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                    return false;
                m_p += 2;
                if (!hex4(&low) || low < 0xDC00 || low > 0xDFFF)
                    return false;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                // A low surrogate with no high one before it has no UTF-8 form.
                return false;
            }
            if (out)
                appendUtf8(out, cp);
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

bool JsonStream::number(std::string *text)
{
    const char *start = m_p;
    auto digits = [this] {
        const char *s = m_p;
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p > s;
    };
    if (m_p < m_end && *m_p == '-')
        ++m_p;
    // A leading zero stands alone: of "012" only the 0 is taken, and container() then refuses the
    // 1, being neither comma nor bracket.
    if (m_p < m_end && *m_p == '0')
        ++m_p;
    else if (!digits())
        return false;
    if (m_p < m_end && *m_p == '.') {
        ++m_p;
        if (!digits())
            return false;
    }
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
        ++m_p;
        if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
            ++m_p;
        if (!digits())
            return false;
    }
    // The text is kept as written, with no conversion, so no digits are lost and range is left to
    // the caller.
    if (text)
        text->assign(start, size_t(m_p - start));
    return true;
}

bool JsonStream::literal(const char *word, std::string *text, const char *as)
{
    const size_t n = std::strlen(word);
    // The length is compared first, so memcmp stays inside the buffer. Nothing moves on a
    // mismatch.
    if (size_t(m_end - m_p) < n || std::memcmp(m_p, word, n) != 0)
        return false;
    m_p += n;
    if (text)
        text->assign(as);
    return true;
}

bool JsonStream::container(char open, int depth)
{
    // The outermost container has depth 0, so 64 levels pass and the 65th is refused.
    if (depth >= kMaxDepth)
        return false;
    ++m_p; // the opening bracket
    const char close = open == '{' ? '}' : ']';
    // Only here may the bracket close without a member; after a comma the loop demands another, so
    // "[1,]" fails.
    if (take(close))
        return true;
    for (;;) {
        if (open == '{') {
            if (!string(nullptr) || !take(':'))
                return false;
        }
        if (!value(nullptr, nullptr, depth + 1))
            return false;
        if (take(close))
            return true;
        if (!take(','))
            return false;
    }
}

bool JsonStream::value(std::string *text, bool *scalar)
{
    return value(text, scalar, 0);
}

bool JsonStream::value(std::string *text, bool *scalar, int depth)
{
    // Set before anything is read, so it means something only when the call returns true.
    if (scalar)
        *scalar = true;
    switch (peek()) {
    case '"':
        return string(text);
    case '{':
    case '[':
        if (scalar)
            *scalar = false;
        // peek() has skipped the white space, so m_p stands on the bracket that container() steps
        // over. The text is left untouched for a container.
        return container(*m_p, depth);
    case 't':
        return literal("true", text, "true");
    case 'f':
        return literal("false", text, "false");
    case 'n':
        return literal("null", text, "");
    default:
        return number(text);
    }
}

} // namespace agent
