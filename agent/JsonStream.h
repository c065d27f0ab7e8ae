#pragma once

#include <string>

namespace agent {

// A forward-only JSON reader over a request body. A download or an import
// carries up to a hundred thousand readings in one request; reading them one
// by one keeps that from ever becoming a document in memory.
class JsonStream {
public:
    JsonStream(const char *begin, const char *end)
        : m_p(begin)
        , m_end(end)
    {
    }

    const char *position() const { return m_p; }
    // Skips white space; true when the text is used up.
    bool atEnd();
    // Skips white space and takes c when it comes next.
    bool take(char c);
    // The next non-blank character, 0 at the end.
    char peek();

    // A string (next after white space), unescaped to UTF-8.
    bool string(std::string *out);
    // Any value. A string, number, true, false or null gives its text (null
    // the empty text) and sets *scalar; an array or object is checked and
    // skipped. Nesting is bounded.
    bool value(std::string *text, bool *scalar);
    bool skipValue() { return value(nullptr, nullptr, 0); }

private:
    bool value(std::string *text, bool *scalar, int depth);
    bool number(std::string *text);
    bool literal(const char *word, std::string *text, const char *as);
    bool container(char open, int depth);

    const char *m_p;
    const char *m_end;
};

} // namespace agent
