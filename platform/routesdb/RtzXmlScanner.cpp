/*
 * Splits a whole XML text into a flat list of start and end elements in one pass, and then replays
 * that list through readNext and its companions. The constructor does the scan and records in
 * m_scanned whether it succeeded; the reading calls only move m_next along m_elements. During the
 * scan small functions, roughly one for each construct, advance m_pos, and the first construct
 * they do not take ends the scan and empties the lists. Names and values are references into
 * m_text or m_decoded, not copies, so they hold only as long as those strings do.
 */
#include "RtzXmlScanner.h"

#include <cstring>

#include "RtzText.h"

namespace platform {

namespace {

const QString kXmlNamespace = QStringLiteral("http://www.w3.org/XML/1998/namespace");
const QString kXmlnsNamespace = QStringLiteral("http://www.w3.org/2000/xmlns/");

bool isSpace(ushort c)
{
    return c == 0x20 || c == 0x09 || c == 0x0a || c == 0x0d;
}

bool isNameStart(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(ushort c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

} // namespace

// A plain walk in file order; the first match is the only one, as scanStartTag refuses a name that
// occurs twice. Nothing found gives nullptr, which the value functions turn into a null reference.
template <typename Text>
const RtzXmlScanner::Attribute* RtzXmlScanner::Attributes::find(const Text& qualifiedName) const
{
    for (const Attribute* attribute = m_begin; attribute != m_end; ++attribute) {
        if (attribute->m_qualifiedName == qualifiedName) {
            return attribute;
        }
    }
    return nullptr;
}

QStringRef RtzXmlScanner::Attributes::value(QLatin1String qualifiedName) const
{
    const Attribute* attribute = find(qualifiedName);
    return attribute != nullptr ? attribute->m_value : QStringRef();
}

QStringRef RtzXmlScanner::Attributes::value(const QString& qualifiedName) const
{
    const Attribute* attribute = find(qualifiedName);
    return attribute != nullptr ? attribute->m_value : QStringRef();
}

RtzXmlScanner::RtzXmlScanner(const QByteArray& text)
{
    const char* bytes = text.constData();
    int size = text.size();
    // Skips the UTF-8 byte order mark, so that the scan starts at the first character of the
    // markup and finds the declaration there.
    if (size >= 3 && std::memcmp(bytes, "\xef\xbb\xbf", 3) == 0) {
        bytes += 3;
        size -= 3;
    }
    m_text = QString::fromUtf8(bytes, size);
    m_data = m_text.utf16();
    m_size = m_text.size();
    // About one element for every 40 characters of a route file and two attributes for each.
    m_elements.reserve(static_cast<size_t>(m_size / 40));
    m_attributes.reserve(static_cast<size_t>(m_size / 20));
    m_scanned = scan();
    // After a failure the entries must not outlive the text they refer to. Swapping with an empty
    // vector gives back the memory, which clear would keep.
    if (!m_scanned) {
        m_text.clear();
        m_data = nullptr;
        m_size = 0;
        std::vector<Element>().swap(m_elements);
        std::vector<Attribute>().swap(m_attributes);
        m_decoded.clear();
    }
    std::vector<Binding>().swap(m_bindings);
    std::vector<RawAttribute>().swap(m_raw);
}

bool RtzXmlScanner::scan()
{
    // Characters XML does not allow, and the replacement character a broken UTF-8 sequence
    // decodes to, are left to the full reader, which names them.
    const ushort* text = m_data;
    const int size = m_size;
    unsigned unclean = 0;
    for (int k = 0; k < size; ++k) {
        const unsigned c = text[k];
        // Collects the result without a branch, so the loop runs over the whole text and the
        // verdict comes once afterwards. Tab, line feed and carriage return pass; the last term
        // catches U+FFFD, U+FFFE and U+FFFF.
        unclean |= (static_cast<unsigned>(c < 0x20) & static_cast<unsigned>(c != 0x09) & static_cast<unsigned>(c != 0x0a) &
                    static_cast<unsigned>(c != 0x0d)) |
                   static_cast<unsigned>(c >= 0xfffd);
    }
    if (unclean != 0) {
        return false;
    }
    if (at("<?xml") && !scanDeclaration()) {
        return false;
    }
    if (!scanMisc() || m_pos >= size || text[m_pos] != '<' || m_pos + 1 >= size || !isNameStart(text[m_pos + 1])) {
        return false;
    }
    std::vector<int> open; // the start elements not yet closed
    // For each open element, the number of bindings that stood before its start tag. It grows and
    // shrinks together with open.
    std::vector<size_t> scopes;
    if (!scanStartTag(open, scopes)) {
        return false;
    }
    while (!open.empty()) {
        if (!scanContent() || m_pos >= size) {
            return false;
        }
        if (at("</")) {
            if (!scanEndTag(open, scopes)) {
                return false;
            }
        } else if (at("<!--")) {
            if (!scanComment()) {
                return false;
            }
        } else if (m_pos + 1 < size && isNameStart(text[m_pos + 1])) {
            if (!scanStartTag(open, scopes)) {
                return false;
            }
        } else {
            return false; // CDATA, a processing instruction, a DOCTYPE or a stray '<'
        }
    }
    return scanMisc() && m_pos == size;
}

// Compares without moving m_pos and stays within the text, so callers can probe one literal after
// another.
bool RtzXmlScanner::at(const char* literal) const
{
    int k = m_pos;
    for (; *literal != '\0'; ++literal, ++k) {
        if (k >= m_size || m_data[k] != static_cast<uchar>(*literal)) {
            return false;
        }
    }
    return true;
}

bool RtzXmlScanner::same(int begin, int end, int otherBegin, int otherEnd) const
{
    return end - begin == otherEnd - otherBegin &&
           std::memcmp(m_data + begin, m_data + otherBegin, static_cast<size_t>(end - begin) * sizeof(ushort)) == 0;
}

// True for xmlns and xmlns:a, false for xmlnsa, whose length is 6. The length test also keeps the
// five reads below inside the name.
bool RtzXmlScanner::isXmlns(const Name& name) const
{
    // "xmlns" itself, or the prefix "xmlns".
    const int end = name.colon < 0 ? name.end : name.colon;
    if (end - name.begin != 5) {
        return false;
    }
    const ushort* c = m_data + name.begin;
    return c[0] == 'x' && c[1] == 'm' && c[2] == 'l' && c[3] == 'n' && c[4] == 's';
}

bool RtzXmlScanner::skipSpace()
{
    const ushort* text = m_data;
    const int start = m_pos;
    while (m_pos < m_size && isSpace(text[m_pos])) {
        ++m_pos;
    }
    return m_pos > start;
}

bool RtzXmlScanner::scanDeclaration()
{
    // <?xml version="1.0" encoding="UTF-8" standalone="yes"?>, the last two optional, in that
    // order: the only declaration a route file needs.
    m_pos += 5;
    const char* const keys[] = {"version", "encoding", "standalone"};
    int next = 0;
    bool hasVersion = false;
    while (true) {
        const bool space = skipSpace();
        if (at("?>")) {
            m_pos += 2;
            return hasVersion;
        }
        if (!space) {
            return false;
        }
        // The search starts after the last key found, which enforces the order and stops repeats:
        // once encoding is read, next is 2 and a version no longer matches. A declaration that
        // starts with another key fails, because its index is above 0 while hasVersion is still
        // false.
        int key = next;
        while (key < 3 && !at(keys[key])) {
            ++key;
        }
        if (key == 3 || (key > 0 && !hasVersion)) {
            return false;
        }
        m_pos += static_cast<int>(std::strlen(keys[key]));
        next = key + 1;
        skipSpace();
        if (!at("=")) {
            return false;
        }
        ++m_pos;
        skipSpace();
        if (m_pos >= m_size || (m_text.at(m_pos) != QLatin1Char('"') && m_text.at(m_pos) != QLatin1Char('\''))) {
            return false;
        }
        const QChar quote = m_text.at(m_pos++);
        const int begin = m_pos;
        while (m_pos < m_size && m_text.at(m_pos) != quote) {
            ++m_pos;
        }
        if (m_pos >= m_size) {
            return false;
        }
        const QStringRef value = ref(begin, m_pos++);
        if (key == 0) {
            if (value != QLatin1String("1.0")) {
                return false;
            }
            hasVersion = true;
        } else if (key == 1) {
            // The constructor has already decoded the bytes as UTF-8, so another encoding name
            // cannot be honoured.
            if (value.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) != 0) {
                return false;
            }
        } else if (value != QLatin1String("yes") && value != QLatin1String("no")) {
            return false;
        }
    }
}

bool RtzXmlScanner::scanMisc()
{
    while (true) {
        skipSpace();
        if (!at("<!--")) {
            return true;
        }
        if (!scanComment()) {
            return false;
        }
    }
}

bool RtzXmlScanner::scanComment()
{
    // "--" may appear only as the comment's end.
    const int end = m_text.indexOf(QLatin1String("--"), m_pos + 4);
    // The first double hyphen after the opening has to be the end: in a comment reading a -- b it
    // is followed by a space, and the comment is refused.
    if (end < 0 || end + 2 >= m_size || m_text.at(end + 2) != QLatin1Char('>')) {
        return false;
    }
    m_pos = end + 3;
    return true;
}

// One pass finds the end of the name and its colon, if it has one. For ab:cd at position 10, begin
// is 10, colon 12 and end 15, and m_pos is left at 15, just behind the name.
bool RtzXmlScanner::scanName(Name& name)
{
    const ushort* text = m_data;
    const int size = m_size;
    name = Name();
    name.begin = m_pos;
    if (m_pos >= size || !isNameStart(text[m_pos])) {
        return false;
    }
    ++m_pos;
    while (m_pos < size) {
        const ushort c = text[m_pos];
        if (isNameChar(c)) {
            ++m_pos;
        } else if (c == ':' && name.colon < 0 && m_pos + 1 < size && isNameStart(text[m_pos + 1])) {
            name.colon = m_pos++;
        } else if (c == ':' || c >= 0x80) {
            return false; // a second colon, a colon at the end, a name beyond ASCII
        } else {
            break;
        }
    }
    name.end = m_pos;
    return true;
}

// On success m_pos is behind the semicolon. On failure it may have moved, and the callers then
// give up the scan.
bool RtzXmlScanner::scanReference(uint& codePoint)
{
    // At '&'. The five predefined entities and character references; any other entity would
    // need a DTD, which route files may not have.
    static const struct {
        const char* text;
        ushort c;
    } entities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& entity : entities) {
        if (at(entity.text)) {
            m_pos += static_cast<int>(std::strlen(entity.text));
            codePoint = entity.c;
            return true;
        }
    }
    if (!at("&#")) {
        return false;
    }
    m_pos += 2;
    const bool hex = at("x");
    if (hex) {
        ++m_pos;
    }
    const ushort* text = m_data;
    uint value = 0;
    int digits = 0;
    while (m_pos < m_size && text[m_pos] != ';') {
        const ushort c = text[m_pos];
        uint digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        value = value * (hex ? 16 : 10) + digit;
        // Checked after every digit, so value stays far below the limit of uint however many
        // digits follow. For the hexadecimal digits 41 value is 4, then 4 * 16 + 1 = 65.
        if (value > 0x10ffff) {
            return false;
        }
        ++digits;
        ++m_pos;
    }
    // The test of the raw text in scan cannot see a character that is written as a reference, so a
    // reference to character 0 is refused here.
    if (digits == 0 || m_pos >= m_size || !RtzText::isXmlChar(value)) {
        return false;
    }
    ++m_pos;
    codePoint = value;
    return true;
}

// The first pass checks the value and finds its end. Without references the value is a piece of
// m_text and nothing is copied; with them a second pass builds the decoded text.
bool RtzXmlScanner::scanAttributeValue(QStringRef& value)
{
    const ushort* text = m_data;
    const int size = m_size;
    if (m_pos >= size || (text[m_pos] != '"' && text[m_pos] != '\'')) {
        return false;
    }
    const ushort quote = text[m_pos++];
    const int begin = m_pos;
    bool references = false;
    while (true) {
        if (m_pos >= size) {
            return false;
        }
        const ushort c = text[m_pos];
        if (c == quote) {
            break;
        }
        // A literal tab or line end would be normalised to a space; such values are left to
        // the full reader.
        if (c == '<' || c == 0x09 || c == 0x0a || c == 0x0d) {
            return false;
        }
        if (c == '&') {
            uint codePoint = 0;
            if (!scanReference(codePoint)) {
                return false;
            }
            references = true;
        } else {
            ++m_pos;
        }
    }
    const int end = m_pos++;
    if (!references) {
        value = ref(begin, end);
        return true;
    }
    QString decoded;
    decoded.reserve(end - begin);
    const int after = m_pos;
    m_pos = begin;
    while (m_pos < end) {
        if (text[m_pos] == '&') {
            uint codePoint = 0;
            scanReference(codePoint);
            if (QChar::requiresSurrogates(codePoint)) {
                decoded.append(QChar(QChar::highSurrogate(codePoint)));
                decoded.append(QChar(QChar::lowSurrogate(codePoint)));
            } else {
                decoded.append(QChar(static_cast<ushort>(codePoint)));
            }
        } else {
            decoded.append(QChar(text[m_pos++]));
        }
    }
    m_pos = after;
    // The reference points at the string inside m_decoded, so that container must not move its
    // strings when it grows.
    m_decoded.push_back(std::move(decoded));
    value = QStringRef(&m_decoded.back());
    return true;
}

bool RtzXmlScanner::resolve(const QStringRef& prefix, QStringRef& uri) const
{
    // Searched from the back, so the innermost declaration of a prefix wins over outer ones.
    for (auto binding = m_bindings.rbegin(); binding != m_bindings.rend(); ++binding) {
        if (binding->prefix == prefix) {
            uri = binding->uri;
            return true;
        }
    }
    if (prefix.isEmpty()) {
        uri = QStringRef();
        return true;
    }
    if (prefix == QLatin1String("xml")) {
        uri = QStringRef(&kXmlNamespace);
        return true;
    }
    return false;
}

// Works in steps because a namespace declaration may stand after the names that use it in the same
// tag: all attributes are first gathered in m_raw, then the declarations are bound, and only then
// are the element and its attributes resolved.
bool RtzXmlScanner::scanStartTag(std::vector<int>& open, std::vector<size_t>& scopes)
{
    ++m_pos; // '<'
    Name elementName;
    if (!scanName(elementName)) {
        return false;
    }
    m_raw.clear();
    bool empty = false;
    while (true) {
        const bool space = skipSpace();
        if (at(">")) {
            ++m_pos;
            break;
        }
        if (at("/>")) {
            m_pos += 2;
            empty = true;
            break;
        }
        if (!space) {
            return false;
        }
        RawAttribute raw;
        if (!scanName(raw.name)) {
            return false;
        }
        skipSpace();
        if (!at("=")) {
            return false;
        }
        ++m_pos;
        skipSpace();
        if (!scanAttributeValue(raw.value)) {
            return false;
        }
        m_raw.push_back(raw);
    }

    // Noted before this tag's own declarations are added; cutting m_bindings back to this size
    // ends their scope.
    scopes.push_back(m_bindings.size());
    const auto prefixOf = [this](const Name& name) {
        return name.colon < 0 ? QStringRef() : ref(name.begin, name.colon);
    };
    const auto localOf = [this](const Name& name) { return ref(name.localBegin(), name.end); };
    for (size_t a = 0; a < m_raw.size(); ++a) {
        const RawAttribute& raw = m_raw[a];
        const Name& name = raw.name;
        for (size_t b = 0; b < a; ++b) {
            const Name& other = m_raw[b].name;
            // The same name twice, or the same local name under two prefixes that might be
            // bound to one namespace: the full reader judges.
            if (same(name.begin, name.end, other.begin, other.end) ||
                ((name.colon >= 0 || other.colon >= 0) && same(name.localBegin(), name.end, other.localBegin(), other.end))) {
                return false;
            }
        }
        if (isXmlns(name)) {
            const QStringRef bound = name.colon < 0 ? QStringRef() : localOf(name);
            // An empty URI is allowed for the default namespace, which it switches off, but not
            // for a prefix. Declarations that touch the reserved names xml and xmlns or their
            // namespaces are not taken either.
            if ((!bound.isEmpty() && raw.value.isEmpty()) || bound == QLatin1String("xml") ||
                bound == QLatin1String("xmlns") || raw.value == kXmlNamespace || raw.value == kXmlnsNamespace) {
                return false;
            }
            m_bindings.push_back(Binding{bound, raw.value});
        }
    }

    Element element;
    element.qualifiedName = ref(elementName.begin, elementName.end);
    element.name = localOf(elementName);
    const QStringRef elementPrefix = prefixOf(elementName);
    if ((elementName.colon >= 0 && (isXmlns(elementName) || elementPrefix == QLatin1String("xml"))) ||
        !resolve(elementPrefix, element.namespaceUri)) {
        return false;
    }
    // An index, not a pointer, since m_attributes may be reallocated while it grows.
    element.firstAttribute = static_cast<int>(m_attributes.size());
    for (const RawAttribute& raw : m_raw) {
        if (isXmlns(raw.name)) {
            continue;
        }
        QStringRef uri;
        // An attribute without a prefix has no namespace, whatever the default is. uri is used for
        // nothing but the test that the prefix is bound.
        if (raw.name.colon >= 0 && !resolve(prefixOf(raw.name), uri)) {
            return false;
        }
        Attribute attribute;
        attribute.m_qualifiedName = ref(raw.name.begin, raw.name.end);
        attribute.m_name = localOf(raw.name);
        attribute.m_value = raw.value;
        m_attributes.push_back(attribute);
    }
    element.attributeCount = static_cast<int>(m_attributes.size()) - element.firstAttribute;
    m_elements.push_back(element);
    if (empty) {
        // A second entry stands for the missing end tag, so readers see the same tokens for an
        // empty element as for a start and end tag. Its scope ends at once and it never enters
        // open.
        Element end = element;
        end.start = false;
        end.attributeCount = 0;
        m_elements.push_back(end);
        m_bindings.resize(scopes.back());
        scopes.pop_back();
    } else {
        open.push_back(static_cast<int>(m_elements.size()) - 1);
    }
    return true;
}

bool RtzXmlScanner::scanEndTag(std::vector<int>& open, std::vector<size_t>& scopes)
{
    m_pos += 2; // "</"
    Name name;
    if (!scanName(name)) {
        return false;
    }
    skipSpace();
    if (!at(">")) {
        return false;
    }
    ++m_pos;
    const QStringRef opened = m_elements[open.back()].qualifiedName;
    if (!same(name.begin, name.end, opened.position(), opened.position() + opened.size())) {
        return false;
    }
    // The copy keeps name and namespace, so both can be asked at an end element too.
    Element end = m_elements[open.back()];
    end.start = false;
    end.attributeCount = 0;
    m_elements.push_back(end);
    m_bindings.resize(scopes.back());
    scopes.pop_back();
    open.pop_back();
    return true;
}

// Checks the character data and drops it; no token reports it. It also returns true at the end of
// the text, which scan then refuses because an element is still open.
bool RtzXmlScanner::scanContent()
{
    const ushort* text = m_data;
    const int size = m_size;
    while (m_pos < size) {
        const ushort c = text[m_pos];
        if (c == '<') {
            return true;
        }
        if (c == '&') {
            uint codePoint = 0;
            if (!scanReference(codePoint)) {
                return false;
            }
        } else if (c == '>' && m_pos >= 2 && text[m_pos - 1] == ']' && text[m_pos - 2] == ']') {
            return false; // "]]>" outside a CDATA section
        } else {
            ++m_pos;
        }
    }
    return true;
}

// m_next is one past the current element, which is why name and its companions look at m_next - 1.
// After the last element comes one EndDocument, then Invalid for good. A failed scan leaves an
// empty list, so its first call gives EndDocument at once.
QXmlStreamReader::TokenType RtzXmlScanner::readNext()
{
    if (m_hasError || m_atEnd) {
        m_current = QXmlStreamReader::Invalid;
    } else if (m_next < static_cast<int>(m_elements.size())) {
        m_current = m_elements[m_next++].start ? QXmlStreamReader::StartElement : QXmlStreamReader::EndElement;
    } else {
        m_current = QXmlStreamReader::EndDocument;
        m_atEnd = true;
    }
    return m_current;
}

// Returns false at the end of the surrounding element, so a loop over it visits the children. Each
// child has to be read to its own end or skipped before the next call, or that call descends into
// it.
bool RtzXmlScanner::readNextStartElement()
{
    while (readNext() != QXmlStreamReader::Invalid) {
        if (isEndElement()) {
            return false;
        }
        if (isStartElement()) {
            return true;
        }
    }
    return false;
}

// Expects to stand on a start element and stops on its matching end. With one empty child inside,
// depth goes 1, 2, 1, 0.
void RtzXmlScanner::skipCurrentElement()
{
    int depth = 1;
    while (depth > 0 && readNext() != QXmlStreamReader::Invalid) {
        if (isEndElement()) {
            --depth;
        } else if (isStartElement()) {
            ++depth;
        }
    }
}

QStringRef RtzXmlScanner::name() const
{
    return isStartElement() || isEndElement() ? m_elements[m_next - 1].name : QStringRef();
}

QStringRef RtzXmlScanner::namespaceUri() const
{
    return isStartElement() || isEndElement() ? m_elements[m_next - 1].namespaceUri : QStringRef();
}

RtzXmlScanner::Attributes RtzXmlScanner::attributes() const
{
    Attributes attributes;
    if (isStartElement()) {
        const Element& element = m_elements[m_next - 1];
        attributes.m_begin = m_attributes.data() + element.firstAttribute;
        attributes.m_end = attributes.m_begin + element.attributeCount;
    }
    return attributes;
}

// Every later readNext returns Invalid, so loops built on it end by themselves, and name and
// namespaceUri give null references from here on.
void RtzXmlScanner::raiseError(const QString& message)
{
    m_hasError = true;
    m_errorString = message;
    m_current = QXmlStreamReader::Invalid;
}

} // namespace platform
