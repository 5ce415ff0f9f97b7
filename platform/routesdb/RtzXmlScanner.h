#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringRef>
#include <QXmlStreamReader>

#include <deque>
#include <vector>

namespace platform {

// Reads the elements and attributes of a route file several times faster than
// QXmlStreamReader, which spends most of a route's parse tokenising.
//
// It takes only the plain XML that route files are written in: UTF-8, an optional XML
// declaration, elements, attributes, namespaces, comments, character and the predefined entity
// references. Everything else (a DOCTYPE, CDATA, processing instructions, non-ASCII names,
// other encodings, whitespace that attribute values would normalise) and every fault of form
// leaves scanned() false. Such a text goes to QXmlStreamReader instead, whose verdict and
// messages then stand, so this reader never accepts what that one refuses.
//
// The whole text is checked before the first element is handed out. Its pull interface is the
// part of QXmlStreamReader's that a route parser uses, over start and end elements only.
class RtzXmlScanner {
public:
    class Attribute {
    public:
        QStringRef qualifiedName() const { return m_qualifiedName; }
        QStringRef name() const { return m_name; }
        QStringRef value() const { return m_value; }

    private:
        friend class RtzXmlScanner;
        QStringRef m_qualifiedName;
        QStringRef m_name;
        QStringRef m_value;
    };

    // The attributes of one element, in file order, namespace declarations left out. A view
    // into the scanner: it stays valid while the scanner lives.
    class Attributes {
    public:
        const Attribute* begin() const { return m_begin; }
        const Attribute* end() const { return m_end; }
        bool hasAttribute(QLatin1String qualifiedName) const { return find(qualifiedName) != nullptr; }
        bool hasAttribute(const QString& qualifiedName) const { return find(qualifiedName) != nullptr; }
        QStringRef value(QLatin1String qualifiedName) const;
        QStringRef value(const QString& qualifiedName) const;

    private:
        friend class RtzXmlScanner;
        template <typename Text>
        const Attribute* find(const Text& qualifiedName) const;
        const Attribute* m_begin = nullptr;
        const Attribute* m_end = nullptr;
    };

    explicit RtzXmlScanner(const QByteArray& text);
    RtzXmlScanner(const RtzXmlScanner&) = delete;
    RtzXmlScanner& operator=(const RtzXmlScanner&) = delete;

    // True when the whole text is well-formed XML of the plain kind described above.
    bool scanned() const { return m_scanned; }

    QXmlStreamReader::TokenType readNext();
    bool atEnd() const { return m_atEnd || m_hasError; }
    bool isStartElement() const { return m_current == QXmlStreamReader::StartElement; }
    bool isEndElement() const { return m_current == QXmlStreamReader::EndElement; }
    bool readNextStartElement();
    void skipCurrentElement();
    QStringRef name() const;
    QStringRef namespaceUri() const;
    Attributes attributes() const;

    void raiseError(const QString& message);
    bool hasError() const { return m_hasError; }
    QString errorString() const { return m_errorString; }
    // No fault of form reaches a caller, so there is no place in the text to name.
    qint64 lineNumber() const { return 0; }
    qint64 columnNumber() const { return 0; }

private:
    struct Element {
        QStringRef qualifiedName;
        QStringRef name;
        QStringRef namespaceUri;
        int firstAttribute = 0;
        int attributeCount = 0;
        bool start = true;
    };
    struct Binding {
        QStringRef prefix; // empty: the default namespace
        QStringRef uri;
    };
    struct Name {
        int begin = 0;
        int end = 0;
        int colon = -1;
        int localBegin() const { return colon < 0 ? begin : colon + 1; }
    };
    struct RawAttribute {
        Name name;
        QStringRef value;
    };

    bool scan();
    bool scanDeclaration();
    bool scanMisc();
    bool scanComment();
    bool scanStartTag(std::vector<int>& open, std::vector<size_t>& scopes);
    bool scanEndTag(std::vector<int>& open, std::vector<size_t>& scopes);
    bool scanContent();
    bool scanName(Name& name);
    bool scanAttributeValue(QStringRef& value);
    bool scanReference(uint& codePoint);
    bool skipSpace();
    bool at(const char* literal) const;
    bool same(int begin, int end, int otherBegin, int otherEnd) const;
    bool isXmlns(const Name& name) const;
    QStringRef ref(int begin, int end) const { return QStringRef(&m_text, begin, end - begin); }
    bool resolve(const QStringRef& prefix, QStringRef& uri) const;

    QString m_text;
    const ushort* m_data = nullptr;
    int m_size = 0;
    int m_pos = 0;
    bool m_scanned = false;
    std::vector<Element> m_elements;
    std::vector<Attribute> m_attributes;
    std::vector<Binding> m_bindings;
    std::vector<RawAttribute> m_raw;
    std::deque<QString> m_decoded; // attribute values that held references, read once

    int m_next = 0;
    QXmlStreamReader::TokenType m_current = QXmlStreamReader::NoToken;
    bool m_atEnd = false;
    bool m_hasError = false;
    QString m_errorString;
};

} // namespace platform
