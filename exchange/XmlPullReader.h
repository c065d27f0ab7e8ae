#pragma once

#include <QByteArray>
#include <QVector>
#include <functional>
#include <memory>

class QIODevice;
class QTextDecoder;

// A small pull reader of XML for the import's workbooks, several times faster
// than the general one on a file of a hundred thousand rows. It reads from a
// device in blocks and holds one token at a time: elements with their
// namespaces resolved, their attributes, and text with references replaced
// and line ends normalised, all as UTF-8 (a document in another encoding is
// decoded first). Structure is checked as XML requires (tags nested and
// closed, one root, names bound to namespaces, attributes once); a document
// type is refused, so no entity is ever declared.
class XmlPullReader {
public:
    enum Token { StartElement, EndElement, Text, EndOfDocument, Error };
    enum Failure { None, NotWellFormed, DocumentType, TooLong, ReadFailed };

    // progress gets the bytes read so far after each block.
    explicit XmlPullReader(QIODevice &device, std::function<void(qint64)> progress = nullptr);
    ~XmlPullReader();

    Token next();

    // The current element (StartElement, EndElement). Names and texts stay
    // valid until the next call of next().
    template <int N> bool is(const QByteArray &namespaceUri, const char (&localName)[N]) const
    {
        return is(namespaceUri, localName, N - 1);
    }
    const QByteArray &namespaceUri() const { return *m_elementNs; }
    QByteArray localName() const { return QByteArray(m_local, m_localSize); }
    // An attribute of the current start element by namespace and local name.
    template <int N>
    bool attribute(const QByteArray &namespaceUri, const char (&localName)[N], QByteArray *value) const
    {
        return attribute(namespaceUri, localName, N - 1, value);
    }
    // Every attribute of the current start element but namespace declarations.
    void forEachAttribute(
        const std::function<void(const QByteArray &ns, const QByteArray &local, const QByteArray &value)> &f) const;
    // The current text (Text). A long text may come as several tokens in a row.
    const char *text() const { return m_textData; }
    int textSize() const { return m_textSize; }

    // A shortcut for the export's own rows, which make up nearly all of a
    // large workbook. Right after a start element whose content is, exactly
    // as the export writes it, only <Cell><Data ss:Type="String">text</Data>
    // </Cell> children and then its end tag: hands on the texts in order and
    // moves past the end tag as if each token had been read. Otherwise reads
    // nothing and answers false.
    bool takeStringCells(QVector<QByteArray> *cells);
    // The namespace that names without a prefix are in here.
    const QByteArray &defaultNamespace() const { return *lookup("", 0); }
    // The namespace a prefix is bound to here; false when it is bound to none.
    bool prefixNamespace(const QByteArray &prefix, QByteArray *uri) const;

    Failure failure() const { return m_failure; }
    // The line of the current token, or of the failure, from 1.
    int lineNumber() const;

private:
    struct Attribute {
        const char *qname = nullptr;
        int prefixSize = 0;
        const char *local = nullptr;
        int localSize = 0;
        const char *value = nullptr;
        int valueSize = 0;
        const QByteArray *ns = nullptr;
        bool binding = false;
    };
    struct Binding {
        QByteArray prefix;
        QByteArray uri;
    };
    struct Open {
        int nameStart = 0; // of the qualified name in m_names
        int nameSize = 0;
        int bindings = 0; // namespace bindings this element added
    };
    enum Parse { Done, NeedMore };

    bool is(const QByteArray &namespaceUri, const char *localName, int size) const;
    bool attribute(const QByteArray &namespaceUri, const char *localName, int size, QByteArray *value) const;

    bool fill();
    bool setUpEncoding();
    Token fail(Failure failure, int at);
    Parse readText(Token *token);
    Parse readMarkup(Token *token);
    Token startTag(int end);
    Token endTag(int end);
    void close();
    // Decodes into m_scratch; the result stays valid while the tag is current.
    bool decode(const char *p, int n, bool attribute, const char **out, int *size);
    const QByteArray *lookup(const char *prefix, int size) const;
    bool setName(const char *qname, int size);

    QIODevice &m_device;
    std::function<void(qint64)> m_progress;
    std::unique_ptr<QTextDecoder> m_decoder; // only for documents not in UTF-8
    QByteArray m_buf;
    int m_pos = 0;
    int m_tokenStart = 0;
    int m_line = 1; // of the buffer's first byte
    bool m_eof = false;
    bool m_started = false;
    qint64 m_read = 0;

    QVector<Open> m_open;
    QByteArray m_names; // the qualified names of the open elements, one after the other
    QVector<Binding> m_bindings;
    bool m_rootSeen = false;
    bool m_pendingEnd = false; // an element closed in its start tag
    bool m_closePending = false; // the element of the last EndElement is still on the stacks

    const QByteArray *m_elementNs = nullptr;
    const char *m_local = nullptr;
    int m_localSize = 0;
    QVector<Attribute> m_attributes;
    QByteArray m_scratch;
    const char *m_textData = nullptr;
    int m_textSize = 0;
    Failure m_failure = None;
    int m_failureLine = 0;
};
