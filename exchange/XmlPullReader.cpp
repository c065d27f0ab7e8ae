/*
 * Reads XML from a device in blocks and hands it out one token per call. next() tries a parse at
 * m_pos; if the buffer ends too soon, the parser returns NeedMore with m_pos unmoved, fill() drops
 * what is done with and appends a block, and the parse starts again. Names, text and attribute
 * values are mostly pointers into m_buf or m_scratch, so they must be used or copied before the
 * reader advances. Open elements lie on the stacks m_open, m_names and m_bindings, which close()
 * cuts back together. A failure is final.
 */
#include "XmlPullReader.h"

#include "TextBytes.h"

#include <QIODevice>
#include <QTextCodec>
#include <QTextDecoder>
#include <cstring>

namespace {

constexpr int kBlockBytes = 256 * 1024;
// Markup (a tag, a comment) longer than this is no workbook of ours; text may be longer and comes in pieces.
constexpr int kMaxTokenBytes = 1 << 20;
// Elements may nest this deep; startTag() fails with TooLong on the next level.
constexpr int kMaxDepth = 256;

const QByteArray kXmlNs = QByteArrayLiteral("http://www.w3.org/XML/1998/namespace");
const QByteArray kXmlnsNs = QByteArrayLiteral("http://www.w3.org/2000/xmlns/");

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char ch)
{
    // char may be signed, and then the test for 0x80 and above would never hold. All bytes of
    // non-ASCII characters count as name characters.
    const auto c = static_cast<unsigned char>(ch);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    return isNameStart(ch) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Expects a code already checked by isXmlChar(). 0x20AC takes the three-byte branch and becomes E2
// 82 AC.
void appendUtf8(QByteArray &out, uint c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

int lines(const char *p, int n)
{
    int count = 0;
    for (const char *end = p + n; (p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))); ++p)
        ++count;
    return count;
}

// Where the last whole UTF-8 character before end ends: a block may end
// within a character.
int wholeCharactersEnd(const char *b, int from, int end)
{
    // Three bytes back are enough, as a cut character has at most three of its four bytes. With E2
    // 82 at the end, E2 announces three bytes, so the result is the offset of E2 and both bytes
    // wait for the next block.
    for (int i = end - 1; i >= from && i >= end - 3; --i) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c < 0x80)
            return end;
        if (c >= 0xC0) {
            const int size = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            return i + size > end ? i : end;
        }
    }
    return end;
}

int find(const QByteArray &buf, int from, const char *what)
{
    return buf.indexOf(what, from);
}

} // namespace

XmlPullReader::XmlPullReader(QIODevice &device, std::function<void(qint64)> progress)
    : m_device(device)
    , m_progress(std::move(progress))
{
}

XmlPullReader::~XmlPullReader() = default;

int XmlPullReader::lineNumber() const
{
    if (m_failure != None)
        return m_failureLine;
    // m_line covers the text already dropped from the buffer; the line breaks before the current
    // token are added on demand.
    return m_line + lines(m_buf.constData(), m_tokenStart);
}

XmlPullReader::Token XmlPullReader::fail(Failure failure, int at)
{
    // The line is worked out now and kept, and next() returns Error from here on because m_failure
    // is set.
    m_failure = failure;
    m_failureLine = m_line + lines(m_buf.constData(), std::min(at, m_buf.size()));
    return Error;
}

// Returns false only when the device fails; the end of the file is a success that sets m_eof.
// Bytes before m_tokenStart are removed, so offsets other than m_pos and m_tokenStart, and
// pointers into m_buf, do not survive a call.
bool XmlPullReader::fill()
{
    if (m_eof)
        return true;
    // Keep the token being read; what lies before it is done with.
    if (m_tokenStart > 0) {
        // Count the line breaks before they are removed, or lineNumber() would lose them.
        m_line += lines(m_buf.constData(), m_tokenStart);
        m_buf.remove(0, m_tokenStart);
        m_pos -= m_tokenStart;
        m_tokenStart = 0;
    }
    QByteArray raw(kBlockBytes, Qt::Uninitialized);
    const qint64 got = m_device.read(raw.data(), kBlockBytes);
    if (got < 0)
        return false;
    if (got == 0) {
        m_eof = true;
        return true;
    }
    m_read += got;
    if (m_progress)
        m_progress(m_read);
    // The decoder keeps the state of a character split between two blocks, so a block may add less
    // text than it had bytes, even none; next() then simply fills again.
    if (m_decoder)
        m_buf += m_decoder->toUnicode(raw.constData(), int(got)).toUtf8();
    else
        m_buf.append(raw.constData(), int(got));
    return true;
}

// UTF-8, with or without its byte-order mark, is read as it is; UTF-16 (by
// its byte-order mark or its first characters) and any encoding the
// declaration names are decoded first.
bool XmlPullReader::setUpEncoding()
{
    // Gather enough bytes for the byte-order mark and the declaration, as one read may return
    // fewer.
    while (m_buf.size() < 512 && !m_eof) {
        if (!fill())
            return false;
    }
    const auto *b = reinterpret_cast<const unsigned char *>(m_buf.constData());
    const int n = m_buf.size();
    QByteArray codecName;
    int skip = 0;
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        m_pos = 3;
        return true;
    }
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        codecName = "UTF-16LE";
        skip = 2;
    } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        codecName = "UTF-16BE";
        skip = 2;
    } else if (n >= 4 && b[0] == '<' && b[1] == 0 && b[2] == '?' && b[3] == 0) {
        codecName = "UTF-16LE";
    } else if (n >= 4 && b[0] == 0 && b[1] == '<' && b[2] == 0 && b[3] == '?') {
        codecName = "UTF-16BE";
    } else if (m_buf.startsWith("<?xml")) {
        // Without a closing "?>" in the buffer the declaration counts as empty, and the text is
        // taken as UTF-8.
        const int end = m_buf.indexOf("?>");
        const QByteArray declaration = m_buf.left(end < 0 ? 0 : end);
        const int at = declaration.indexOf("encoding");
        if (at >= 0) {
            int i = at + 8;
            while (i < declaration.size() && (isSpace(declaration.at(i)) || declaration.at(i) == '='))
                ++i;
            if (i < declaration.size() && (declaration.at(i) == '"' || declaration.at(i) == '\'')) {
                const int close = declaration.indexOf(declaration.at(i), i + 1);
                const QByteArray name = declaration.mid(i + 1, close - i - 1).toLower();
                // ASCII is a subset of UTF-8, so neither needs a decoder. close is -1 when the
                // closing quote is missing, and no name is taken then.
                if (close > i && name != "utf-8" && name != "utf8" && name != "us-ascii" && name != "ascii")
                    codecName = declaration.mid(i + 1, close - i - 1);
            }
        }
    }
    if (codecName.isEmpty())
        return true;
    QTextCodec *codec = QTextCodec::codecForName(codecName);
    if (!codec) {
        // Setting the failure here lets next() tell an unknown encoding from a device that could
        // not be read.
        fail(NotWellFormed, 0);
        return false;
    }
    // skip has already cut off the byte-order mark, so the decoder need not look for one.
    m_decoder.reset(codec->makeDecoder(QTextCodec::IgnoreHeader));
    const QByteArray raw = m_buf.mid(skip);
    // What fill() has buffered so far is still raw, so it is decoded here in one go; later blocks
    // pass through the same decoder in fill().
    m_buf = m_decoder->toUnicode(raw).toUtf8();
    m_pos = 0;
    return true;
}

const QByteArray *XmlPullReader::lookup(const char *prefix, int size) const
{
    // Searched from the innermost binding outwards, so that a prefix bound again in a nested
    // element hides the outer one. The result points into m_bindings and holds only until that
    // list changes.
    for (int i = m_bindings.size() - 1; i >= 0; --i) {
        const QByteArray &p = m_bindings.at(i).prefix;
        if (p.size() == size && std::memcmp(p.constData(), prefix, size_t(size)) == 0)
            return &m_bindings.at(i).uri;
    }
    if (size == 3 && std::memcmp(prefix, "xml", 3) == 0)
        return &kXmlNs;
    static const QByteArray none;
    // No prefix and no default namespace is legal and means the empty namespace; an unbound prefix
    // is an error, told by null.
    return size == 0 ? &none : nullptr;
}

// The current element's namespace and local name from its qualified name;
// false when its prefix is bound to nothing.
bool XmlPullReader::setName(const char *qname, int size)
{
    const void *colon = std::memchr(qname, ':', size_t(size));
    // "ss:Data" splits into a prefix of 2 bytes and the local name "Data"; without a colon the
    // prefix size is 0 and the default namespace applies.
    const int prefixSize = colon ? int(static_cast<const char *>(colon) - qname) : 0;
    const QByteArray *uri = lookup(qname, prefixSize);
    if (!uri)
        return false;
    m_elementNs = uri;
    m_local = colon ? qname + prefixSize + 1 : qname;
    m_localSize = colon ? size - prefixSize - 1 : size;
    return true;
}

void XmlPullReader::close()
{
    // top refers into m_open, so its counts are used before the entry is removed.
    const Open &top = m_open.last();
    m_bindings.resize(m_bindings.size() - top.bindings);
    m_names.truncate(top.nameStart);
    m_open.removeLast();
}

XmlPullReader::Token XmlPullReader::next()
{
    if (m_failure != None)
        return Error;
    // The element of the last EndElement leaves the stacks only now, so that
    // its namespace could still be asked for.
    if (m_closePending) {
        m_closePending = false;
        close();
    }
    // A self-closing tag was reported as StartElement by the last call; its EndElement follows
    // without reading on, with name and namespace still set.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_closePending = true;
        return EndElement;
    }
    if (!m_started) {
        m_started = true;
        if (!setUpEncoding())
            return m_failure != None ? Error : fail(ReadFailed, 0);
    }
    while (true) {
        // Everything before m_pos may now be dropped by fill().
        m_tokenStart = m_pos;
        if (m_pos >= m_buf.size()) {
            if (m_eof) {
                // The file may end only after a root element whose end tag was read; a file cut
                // short still has open elements and is refused.
                if (m_rootSeen && m_open.isEmpty())
                    return EndOfDocument;
                return fail(NotWellFormed, m_pos);
            }
            if (!fill())
                return fail(ReadFailed, m_pos);
            continue;
        }
        Token token = Text;
        const Parse parsed = m_buf.at(m_pos) == '<' ? readMarkup(&token) : readText(&token);
        if (token == Error)
            return Error;
        if (parsed == NeedMore) {
            // No further block can complete the token: a tag, comment or CDATA section was left
            // open.
            if (m_eof)
                return fail(NotWellFormed, m_pos);
            // Bounds both the memory and the repeated scanning of a token that does not end.
            if (m_buf.size() - m_tokenStart > kMaxTokenBytes)
                return fail(TooLong, m_pos);
            if (!fill())
                return fail(ReadFailed, m_pos);
            continue;
        }
        if (token == Text && m_textSize == 0)
            continue; // a comment, an instruction, white space outside the root
        return token;
    }
}

XmlPullReader::Parse XmlPullReader::readText(Token *token)
{
    const char *b = m_buf.constData();
    const int n = m_buf.size();
    const void *lt = std::memchr(b + m_pos, '<', size_t(n - m_pos));
    int end = lt ? int(static_cast<const char *>(lt) - b) : n;
    // No '<' in sight: the text may go on in the next block, so one run of text can reach the
    // caller as several Text tokens.
    if (!lt && !m_eof) {
        // Hand on what there is, keeping back an unfinished reference or CR.
        for (int i = end - 1; i >= m_pos && i >= end - 12; --i) {
            // A ';' met first means the last reference is complete. Twelve bytes back suffice: an
            // '&' further away has twelve bytes after it without a ';', which decode() refuses
            // anyway. From "a &am" only "a " is handed on.
            if (b[i] == ';')
                break;
            if (b[i] == '&') {
                end = i;
                break;
            }
        }
        // If this CR is the first half of a CR LF, decoding the halves apart would give two line
        // breaks.
        if (end > m_pos && b[end - 1] == '\r')
            --end;
        end = wholeCharactersEnd(b, m_pos, end);
        if (end == m_pos)
            return NeedMore;
    }
    // Emptied for each piece, which ends the life of the text handed out before.
    m_scratch.resize(0);
    m_scratch.reserve(end - m_pos);
    if (!decode(b + m_pos, end - m_pos, false, &m_textData, &m_textSize)) {
        *token = fail(NotWellFormed, m_pos);
        return Done;
    }
    // Outside the root only white space may stand. Its size is set to 0 so that next() passes over
    // it.
    if (m_open.isEmpty()) {
        for (int i = 0; i < m_textSize; ++i) {
            if (!isSpace(m_textData[i])) {
                *token = fail(NotWellFormed, m_pos);
                return Done;
            }
        }
        m_textSize = 0;
    }
    m_pos = end;
    *token = Text;
    return Done;
}

XmlPullReader::Parse XmlPullReader::readMarkup(Token *token)
{
    const int n = m_buf.size();
    // Nine bytes are the length of "<![CDATA[" and of "<!DOCTYPE", so the comparisons below see a
    // whole opening. At the end of the file a shorter rest can still be a complete tag such as
    // "</a>".
    if (n - m_pos < 9 && !m_eof)
        return NeedMore;
    // Comments and instructions return as Text of size 0, which next() skips.
    m_textSize = 0;
    const char *b = m_buf.constData();
    const char c = m_pos + 1 < n ? b[m_pos + 1] : '\0';
    if (c == '?') {
        const int end = find(m_buf, m_pos + 2, "?>");
        if (end < 0)
            return NeedMore;
        m_pos = end + 2;
        *token = Text;
        return Done;
    }
    // A document type ends the reading with a failure of its own, so no entities are ever declared
    // and decode() needs to know only the predefined ones.
    if (c == '!') {
        if (m_buf.mid(m_pos, 4) == "<!--") {
            // Searched from behind the opening, so that the dashes of "<!-->" do not count as the
            // end too.
            const int end = find(m_buf, m_pos + 4, "-->");
            if (end < 0)
                return NeedMore;
            m_pos = end + 3;
            *token = Text;
            return Done;
        }
        // A CDATA section is handed on only as a whole, so unlike plain text it falls under the
        // limit of kMaxTokenBytes in next().
        if (m_buf.mid(m_pos, 9) == "<![CDATA[") {
            const int end = find(m_buf, m_pos + 9, "]]>");
            if (end < 0)
                return NeedMore;
            if (m_open.isEmpty()) {
                *token = fail(NotWellFormed, m_pos);
                return Done;
            }
            const char *raw = b + m_pos + 9;
            const int size = end - m_pos - 9;
            // References mean nothing in here, so decode() is not used, and its check for valid
            // text has to be made separately.
            if (TextBytes::firstNonText(raw, size) >= 0) {
                *token = fail(NotWellFormed, m_pos);
                return Done;
            }
            m_scratch.resize(0);
            m_scratch.reserve(size);
            // A CR before an LF is dropped and a lone CR becomes LF: "a\r\nb\rc" turns into
            // "a\nb\nc".
            for (int i = 0; i < size; ++i) {
                if (raw[i] != '\r')
                    m_scratch += raw[i];
                else if (i + 1 == size || raw[i + 1] != '\n')
                    m_scratch += '\n';
            }
            m_textData = m_scratch.constData();
            m_textSize = m_scratch.size();
            m_pos = end + 3;
            *token = Text;
            return Done;
        }
        *token = fail(m_buf.mid(m_pos, 9) == "<!DOCTYPE" ? DocumentType : NotWellFormed, m_pos);
        return Done;
    }
    if (c == '/') {
        // An end tag holds no attribute values, so the first '>' is its end.
        const int end = m_buf.indexOf('>', m_pos + 2);
        if (end < 0)
            return NeedMore;
        *token = endTag(end);
        return Done;
    }
    // The tag ends at the first '>' outside an attribute value.
    char quote = 0;
    int j = m_pos + 1;
    for (; j < n; ++j) {
        const char ch = b[j];
        // Within quotes only the matching quote counts, so a '>' in a value does not end the tag.
        // A '<' there passes this loop and is refused by decode().
        if (quote) {
            if (ch == quote)
                quote = 0;
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        } else if (ch == '>') {
            break;
        } else if (ch == '<') {
            *token = fail(NotWellFormed, j);
            return Done;
        }
    }
    if (j >= n)
        return NeedMore;
    *token = startTag(j);
    return Done;
}

XmlPullReader::Token XmlPullReader::startTag(int end)
{
    const char *t = m_buf.constData() + m_pos + 1;
    int len = end - m_pos - 1;
    const bool selfClosing = len > 0 && t[len - 1] == '/';
    if (selfClosing)
        --len;
    if (len == 0 || !isNameStart(t[0]))
        return fail(NotWellFormed, m_pos);
    int i = 1;
    while (i < len && isNameChar(t[i]))
        ++i;
    const int nameSize = i;
    m_attributes.resize(0);
    m_scratch.resize(0);
    // A decoded value is never longer than its source, so all values of the tag fit into len
    // bytes. The buffer therefore does not move while attributes are added, and the pointers kept
    // in them stay good.
    m_scratch.reserve(len);
    int bindings = 0;
    while (true) {
        const int before = i;
        while (i < len && isSpace(t[i]))
            ++i;
        if (i >= len)
            break;
        // Attributes need white space between them: a="1"b="2" is refused.
        if (i == before || !isNameStart(t[i]))
            return fail(NotWellFormed, m_pos);
        const char *name = t + i;
        while (i < len && isNameChar(t[i]))
            ++i;
        const int size = int(t + i - name);
        while (i < len && isSpace(t[i]))
            ++i;
        if (i >= len || t[i] != '=')
            return fail(NotWellFormed, m_pos);
        ++i;
        while (i < len && isSpace(t[i]))
            ++i;
        if (i >= len || (t[i] != '"' && t[i] != '\''))
            return fail(NotWellFormed, m_pos);
        const char *close = static_cast<const char *>(std::memchr(t + i + 1, t[i], size_t(len - i - 1)));
        if (!close)
            return fail(NotWellFormed, m_pos);
        Attribute a;
        if (!decode(t + i + 1, int(close - t) - i - 1, true, &a.value, &a.valueSize))
            return fail(NotWellFormed, m_pos);
        i = int(close - t) + 1;
        // An attribute given twice, compared by its name with the prefix, is an error. For
        // "ss:Type" the local part starts 3 bytes in and has 4, which makes 7.
        for (const Attribute &other : qAsConst(m_attributes)) {
            const int otherSize = int(other.local - other.qname) + other.localSize;
            if (otherSize == size && std::memcmp(other.qname, name, size_t(size)) == 0)
                return fail(NotWellFormed, m_pos);
        }
        a.qname = name;
        const void *colon = std::memchr(name, ':', size_t(size));
        a.local = colon ? static_cast<const char *>(colon) + 1 : name;
        a.localSize = int(name + size - a.local);
        const int prefixSize = colon ? int(static_cast<const char *>(colon) - name) : 0;
        // Matches "xmlns" alone, which sets the default namespace, and "xmlns:ss", which binds ss.
        if ((prefixSize == 0 && size == 5 && std::memcmp(name, "xmlns", 5) == 0)
            || (prefixSize == 5 && std::memcmp(name, "xmlns", 5) == 0)) {
            // A namespace binding; binding a prefix to nothing is not allowed.
            if (prefixSize == 5 && a.valueSize == 0)
                return fail(NotWellFormed, m_pos);
            // Copied, because a binding lasts as long as its element, far beyond the buffer the
            // tag lies in.
            m_bindings.append(Binding { prefixSize ? QByteArray(a.local, a.localSize) : QByteArray(),
                QByteArray(a.value, a.valueSize) });
            ++bindings;
            a.binding = true;
        }
        a.prefixSize = prefixSize;
        m_attributes.append(a);
    }
    // The name will start where m_names ends now, so the entry is made before the name is
    // appended. The number of bindings tells close() how many to take away.
    m_open.append(Open { m_names.size(), nameSize, bindings });
    m_names.append(t, nameSize);
    if (m_open.size() > kMaxDepth)
        return fail(TooLong, m_pos);
    // A second element at the top level: a document has one root.
    if (m_open.size() == 1 && m_rootSeen)
        return fail(NotWellFormed, m_pos);
    m_rootSeen = true;
    // Namespaces are looked up only after all attributes are read: a prefix may be bound later in
    // the same tag than it is used, and appending to m_bindings could move the strings that
    // lookup() points to.
    for (Attribute &a : m_attributes) {
        if (a.binding) {
            a.ns = &kXmlnsNs;
            continue;
        }
        static const QByteArray none;
        // An attribute without a prefix is in no namespace; the default one applies to elements
        // only.
        a.ns = a.prefixSize ? lookup(a.qname, a.prefixSize) : &none;
        if (!a.ns)
            return fail(NotWellFormed, m_pos);
    }
    if (!setName(t, nameSize))
        return fail(NotWellFormed, m_pos);
    m_pos = end + 1;
    m_pendingEnd = selfClosing;
    return StartElement;
}

XmlPullReader::Token XmlPullReader::endTag(int end)
{
    const char *t = m_buf.constData() + m_pos + 2;
    int size = end - m_pos - 2;
    // White space is allowed before the '>', as in "</Row >".
    while (size > 0 && isSpace(t[size - 1]))
        --size;
    if (m_open.isEmpty())
        return fail(NotWellFormed, m_pos);
    const Open &top = m_open.last();
    // Elements must close in reverse order, under the same prefix and name as they were opened.
    if (top.nameSize != size || std::memcmp(m_names.constData() + top.nameStart, t, size_t(size)) != 0)
        return fail(NotWellFormed, m_pos);
    // The prefix was resolved at the start tag, and its bindings stay until close() runs, so this
    // finds the namespace again.
    setName(t, size);
    m_closePending = true;
    m_pos = end + 1;
    return EndElement;
}

bool XmlPullReader::is(const QByteArray &namespaceUri, const char *localName, int size) const
{
    return m_localSize == size && std::memcmp(m_local, localName, size_t(size)) == 0 && *m_elementNs == namespaceUri;
}

bool XmlPullReader::attribute(const QByteArray &namespaceUri, const char *localName, int size, QByteArray *value) const
{
    // An attribute that is absent leaves the value untouched, so a caller can try one namespace
    // after another.
    for (const Attribute &a : m_attributes) {
        if (a.localSize == size && std::memcmp(a.local, localName, size_t(size)) == 0 && *a.ns == namespaceUri) {
            *value = QByteArray(a.value, a.valueSize);
            return true;
        }
    }
    return false;
}

bool XmlPullReader::prefixNamespace(const QByteArray &prefix, QByteArray *uri) const
{
    const QByteArray *bound = lookup(prefix.constData(), prefix.size());
    if (bound)
        *uri = *bound;
    return bound != nullptr;
}

// A short cut for rows made up of plain string cells, called right after the row's StartElement.
// On success the row's end tag is consumed and next() reports no EndElement for it. On false m_pos
// still stands at the row's content, so next() reads the same cells again; the list may then hold
// those already taken. fill() and decode() may overwrite what the row's attributes point to, so
// they must be asked for first.
bool XmlPullReader::takeStringCells(QVector<QByteArray> *cells)
{
    static const char cellStart[] = "<Cell><Data ss:Type=\"String\">";
    static const char cellEnd[] = "</Data></Cell>";
    const int startSize = int(sizeof cellStart) - 1, endSize = int(sizeof cellEnd) - 1;
    // A self-closing row has no content to take, and the fixed pattern makes sense only where the
    // prefix ss is bound.
    if (m_pendingEnd || m_closePending || m_open.isEmpty() || !lookup("ss", 2))
        return false;
    const Open &row = m_open.last();
    // The start tag is done with; from here fill() keeps the whole row, so that it can be read
    // again.
    m_tokenStart = m_pos;
    cells->clear();
    int p = m_pos;
    // The next block, p kept on the same byte; false when the row is not to be taken whole.
    const auto more = [&] {
        if (m_eof || m_buf.size() - m_tokenStart > kMaxTokenBytes)
            return false;
        // p is carried over relative to m_pos, because fill() shifts the buffer and corrects only
        // m_pos.
        const int offset = p - m_pos;
        if (!fill())
            return false;
        p = m_pos + offset;
        return true;
    };
    while (true) {
        // Enough for an empty cell plus the row's end tag: 29 + 14 + 3 + 3 = 49 bytes for a row
        // named "Row". The comparisons below therefore stay inside the buffer. A row too close to
        // the end of the file is left to next().
        if (m_buf.size() - p < startSize + endSize + row.nameSize + 3) {
            if (!more())
                return false;
            continue;
        }
        const char *b = m_buf.constData();
        if (b[p] == '<' && b[p + 1] == '/') {
            if (std::memcmp(b + p + 2, m_names.constData() + row.nameStart, size_t(row.nameSize)) != 0
                || b[p + 2 + row.nameSize] != '>')
                return false;
            // Taken from m_names, since the start tag may have left the buffer by now.
            setName(m_names.constData() + row.nameStart, row.nameSize);
            m_pos = p + 3 + row.nameSize;
            m_closePending = true;
            return true;
        }
        // A cell with an index or style, another type, or white space between cells ends the short
        // cut.
        if (std::memcmp(b + p, cellStart, size_t(startSize)) != 0)
            return false;
        const int textStart = p + startSize;
        const void *lt = std::memchr(b + textStart, '<', size_t(m_buf.size() - textStart));
        // The bytes of the closing tags must be there before they are compared. The cell is then
        // scanned again from its start, as p has not moved on.
        if (!lt || m_buf.size() - int(static_cast<const char *>(lt) - b) < endSize) {
            if (!more())
                return false;
            continue;
        }
        const int textEnd = int(static_cast<const char *>(lt) - b);
        // Another tag here, such as markup that formats the text, needs the full parser.
        if (std::memcmp(b + textEnd, cellEnd, size_t(endSize)) != 0)
            return false;
        const char *text = nullptr;
        int size = 0;
        m_scratch.resize(0);
        m_scratch.reserve(textEnd - textStart);
        if (!decode(b + textStart, textEnd - textStart, false, &text, &size))
            return false;
        // Copied, as m_scratch is emptied for the next cell and the buffer may move.
        cells->append(QByteArray(text, size));
        p = textEnd + endSize;
    }
}

void XmlPullReader::forEachAttribute(
    const std::function<void(const QByteArray &ns, const QByteArray &local, const QByteArray &value)> &f) const
{
    for (const Attribute &a : m_attributes) {
        // Namespace bindings are not passed on as attributes.
        if (!a.binding)
            f(*a.ns, QByteArray(a.local, a.localSize), QByteArray(a.value, a.valueSize));
    }
}

// Text or an attribute value with its references replaced and its line ends
// normalised (in an attribute, white space becomes blanks); false when it is
// no text or names an entity that was never declared. Text without either is
// handed on where it lies; other text is written into m_scratch, which has
// room for it.
bool XmlPullReader::decode(const char *p, int n, bool attribute, const char **out, int *size)
{
    if (TextBytes::firstNonText(p, n) >= 0)
        return false;
    const bool plain = !std::memchr(p, '&', size_t(n)) && !std::memchr(p, '\r', size_t(n))
        && (!attribute || (!std::memchr(p, '\n', size_t(n)) && !std::memchr(p, '\t', size_t(n))));
    if (plain) {
        // Text cannot hold a '<', as it ends before one, but an attribute value can, and XML
        // forbids it there.
        if (attribute && std::memchr(p, '<', size_t(n)))
            return false;
        *out = p;
        *size = n;
        return true;
    }
    // The values of one tag lie one after another in m_scratch, so this one begins at the current
    // end.
    const int start = m_scratch.size();
    for (int i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '&') {
            // The longest code without leading zeros, "#x10FFFF;", has 9 bytes after the '&', so
            // 12 are enough, and a stray '&' does not search the whole text.
            const char *semi = static_cast<const char *>(std::memchr(p + i + 1, ';', size_t(std::min(n - i - 1, 12))));
            if (!semi)
                return false;
            const QByteArray name(p + i + 1, int(semi - p - i - 1));
            if (name == "amp")
                m_scratch += '&';
            else if (name == "lt")
                m_scratch += '<';
            else if (name == "gt")
                m_scratch += '>';
            else if (name == "quot")
                m_scratch += '"';
            else if (name == "apos")
                m_scratch += '\'';
            else if (name.size() > 1 && name.at(0) == '#') {
                bool ok = false;
                const bool hex = name.at(1) == 'x';
                const QByteArray digits = name.mid(hex ? 2 : 1);
                for (char d : digits) {
                    // Checked by hand because toUInt() is more lenient, for instance about leading
                    // white space. "&#x;" leaves no digits and fails in toUInt().
                    if (!(d >= '0' && d <= '9') && !(hex && ((d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F'))))
                        return false;
                }
                const uint code = digits.toUInt(&ok, hex ? 16 : 10);
                // Refuses numbers that stand for no XML character, such as "&#0;" or the surrogate
                // "&#xD800;".
                if (!ok || !TextBytes::isXmlChar(code))
                    return false;
                // "&#228;" becomes C3 A4. A line break written as "&#10;" stays one even in an
                // attribute, where a literal one becomes a blank.
                appendUtf8(m_scratch, code);
            } else {
                return false;
            }
            // Stops on the ';', which the loop then steps over.
            i = int(semi - p);
        } else if (c == '\r') {
            m_scratch += attribute ? ' ' : '\n';
            // CR LF counts as one line end and gives one character.
            if (i + 1 < n && p[i + 1] == '\n')
                ++i;
        } else if (attribute && (c == '\n' || c == '\t')) {
            m_scratch += ' ';
        } else if (attribute && c == '<') {
            return false;
        } else {
            m_scratch += c;
        }
    }
    *out = m_scratch.constData() + start;
    *size = m_scratch.size() - start;
    return true;
}
