/*
 * Decodes a whole ISO 8211 file held in memory. The first record describes the fields: its leader
 * and directory are cut into raw fields, and each of these becomes a Definition of labels and
 * formats, stored by tag. Every later record goes through the same leader and directory steps, and
 * its fields are then split into labelled values by the Definition with their tag. Helpers return
 * false with a short message, and their callers put the field or record in front of it. Bounds are
 * settled in order: the leader against the file, the directory against the leader, the subfields
 * against their field.
 */
#include "Iso8211Reader.h"

#include <QHash>
#include <QList>

namespace platform {

namespace {

constexpr char kFieldTerminator = 0x1e;
constexpr char kUnitTerminator = 0x1f;
constexpr int kLeaderSize = 24;
// A format may repeat a group; more subfields than this a field never has in practice.
constexpr int kMaxFormats = 4096;

// How one subfield is cut from the data. The defaults describe text that runs to the unit
// terminator, which is also what a field without format controls gets.
struct Format {
    char type = 'A';
    int width = 0; // 0: ends at the unit terminator
    // First digit of a 'b' format: 2 is read as signed, any other digit as unsigned.
    int binaryKind = 0;
};

// What the descriptive record says about one tag. Labels and formats are matched by position and
// each list starts again when it runs out, so their lengths may differ.
struct Definition {
    QList<QByteArray> labels;
    bool repeating = false;
    std::vector<Format> formats;
};

// Numbers from the 24-byte leader. `base` is where the field data begins, counted from the start
// of the record; the three sizes are the widths of the parts of a directory entry.
struct Leader {
    int length = 0;
    char id = ' ';
    int fieldControlLength = 0;
    int base = 0;
    int sizeLength = 0;
    int sizePosition = 0;
    int sizeTag = 0;
};

// Reads a fixed-width decimal that has no terminator. Nine digits are the limit because 999999999
// still fits an int. Leading blanks are skipped, so "  123" gives 123 and an all-blank text gives
// 0; a blank after a nonzero digit fails. `out` is untouched on failure.
bool number(const char* data, int size, int& out)
{
    if (size <= 0 || size > 9) {
        return false;
    }
    int value = 0;
    for (int i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == ' ' && value == 0) {
            continue;
        }
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

// `available` counts the bytes from this record's start to the end of the file. Success guarantees
// that the record lies inside them and that its base lies past the leader and within the record;
// readRecord() indexes the data on that promise.
bool readLeader(const char* data, int available, Leader& leader, std::string& error)
{
    if (available < kLeaderSize) {
        error = "leader truncated";
        return false;
    }
    int controlLength = 0;
    if (!number(data, 5, leader.length) || !number(data + 12, 5, leader.base) ||
        !number(data + 20, 1, leader.sizeLength) || !number(data + 21, 1, leader.sizePosition) ||
        !number(data + 23, 1, leader.sizeTag)) {
        error = "leader is not ISO 8211";
        return false;
    }
    leader.id = data[6];
    // Text that is not a number is no fault here and leaves 0. read() uses the value of the
    // descriptive record alone.
    if (number(data + 10, 2, controlLength)) {
        leader.fieldControlLength = controlLength;
    }
    // A minimum length also guarantees that read() moves forward with each record; a length of 0
    // is refused.
    if (leader.length < kLeaderSize + 1 || leader.base <= kLeaderSize || leader.base > leader.length ||
        leader.sizeLength == 0 || leader.sizePosition == 0 || leader.sizeTag == 0) {
        error = "leader is not ISO 8211";
        return false;
    }
    if (leader.length > available) {
        error = "record truncated";
        return false;
    }
    return true;
}

struct RawField {
    QByteArray tag;
    QByteArray data; // without its field terminator
};

// Walks the directory, whose entries are tag, length and position with the widths from the leader.
// With widths 4, 3 and 4, the entry DSID0650000 means 65 bytes starting at the base. The bytes are
// copied, so the raw fields do not depend on `data` afterwards.
bool readRecord(const char* data, const Leader& leader, std::vector<RawField>& fields, std::string& error)
{
    const int entrySize = leader.sizeTag + leader.sizeLength + leader.sizePosition;
    int at = kLeaderSize;
    while (at < leader.base && data[at] != kFieldTerminator) {
        if (at + entrySize > leader.base) {
            error = "directory truncated";
            return false;
        }
        RawField field;
        field.tag = QByteArray(data + at, leader.sizeTag);
        int length = 0;
        int position = 0;
        if (!number(data + at + leader.sizeTag, leader.sizeLength, length) ||
            !number(data + at + leader.sizeTag + leader.sizeLength, leader.sizePosition, position)) {
            error = "directory entry " + field.tag.toStdString() + " is not numeric";
            return false;
        }
        const qint64 start = static_cast<qint64>(leader.base) + position;
        // Limits the field to its own record, not merely to the file. The minimum of 1 makes the
        // look at the last byte below possible.
        if (length < 1 || start + length > leader.length) {
            error = "field " + field.tag.toStdString() + " lies outside its record";
            return false;
        }
        int size = length;
        // The terminator counts towards the stored length but is not data. A field that lacks it
        // is accepted as it is.
        if (data[start + length - 1] == kFieldTerminator) {
            --size;
        }
        field.data = QByteArray(data + start, size);
        fields.push_back(std::move(field));
        at += entrySize;
    }
    // The loop ended by reaching the field area, not by meeting the terminator that must close the
    // directory.
    if (at >= leader.base) {
        error = "directory without terminator";
        return false;
    }
    return true;
}

// Expands format controls into one Format per subfield, calling itself for groups. `at` must stand
// just after an opening parenthesis and ends just after the matching one. The rest "A,2(b11,b12))"
// yields A, b11, b12, b11, b12.
bool parseFormats(const QByteArray& text, int& at, std::vector<Format>& out, std::string& error, int depth)
{
    // Bounds the recursion, which the nesting in the file would otherwise control.
    if (depth > 8) {
        error = "format controls nested too deeply";
        return false;
    }
    while (at < text.size()) {
        const char c = text[at];
        if (c == ',') {
            ++at;
            continue;
        }
        if (c == ')') {
            ++at;
            return true;
        }
        int repeat = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            repeat = repeat * 10 + (text[at] - '0');
            ++at;
            // Tested after every digit, so a long run of digits is refused before the int can
            // overflow.
            if (repeat > kMaxFormats) {
                error = "format repeat too large";
                return false;
            }
        }
        // No count, and equally a count of 0, means once.
        repeat = repeat == 0 ? 1 : repeat;
        if (at >= text.size()) {
            error = "format controls end early";
            return false;
        }
        std::vector<Format> unit;
        if (text[at] == '(') {
            ++at;
            if (!parseFormats(text, at, unit, error, depth + 1)) {
                return false;
            }
        } else {
            Format format;
            format.type = text[at++];
            // b takes two bare digits, kind and width in bytes: b12 is kind 1, two bytes. A width
            // of at most 8 lets the value fit a quint64.
            if (format.type == 'b') {
                if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '1' || text[at + 1] > '8') {
                    error = "binary format without its width";
                    return false;
                }
                format.binaryKind = text[at] - '0';
                format.width = text[at + 1] - '0';
                at += 2;
            } else if (at < text.size() && text[at] == '(') {
                const int close = text.indexOf(')', at);
                int width = 0;
                if (close < 0 || !number(text.constData() + at + 1, close - at - 1, width) || width <= 0) {
                    error = "format width is not a number";
                    return false;
                }
                // Bit-field widths are given in bits and rounded up to whole bytes: B(40) takes 5
                // bytes and B(12) takes 2.
                format.width = format.type == 'B' ? (width + 7) / 8 : width;
                at = close + 1;
            } else if (format.type == 'B') {
                error = "bit-field format without its width";
                return false;
            }
            unit.push_back(format);
        }
        for (int i = 0; i < repeat; ++i) {
            out.insert(out.end(), unit.begin(), unit.end());
            // Checked after each copy, because nested repeats multiply: each count may be small
            // while the product is huge.
            if (static_cast<int>(out.size()) > kMaxFormats) {
                error = "too many subfield formats";
                return false;
            }
        }
    }
    return true;
}

bool readDefinition(const RawField& raw, int controlLength, Definition& out, std::string& error)
{
    if (raw.data.size() < controlLength) {
        error = "field description " + raw.tag.toStdString() + " truncated";
        return false;
    }
    // After the control bytes come the field name, the array descriptor and the format controls,
    // separated by unit terminators.
    const QList<QByteArray> parts = raw.data.mid(controlLength).split(kUnitTerminator);
    if (parts.size() < 3) {
        return true; // an elementary field: no subfields to read
    }
    QByteArray descriptor = parts.at(1);
    // The asterisk marks a group of subfields that repeats until the data ends: *YCOO!XCOO gives
    // two labels and a repeating field.
    if (descriptor.startsWith('*')) {
        out.repeating = true;
        descriptor.remove(0, 1);
    }
    if (!descriptor.isEmpty()) {
        out.labels = descriptor.split('!');
    }
    QByteArray formats = parts.at(2).trimmed();
    formats.replace(' ', QByteArray());
    if (formats.startsWith('(')) {
        int at = 1;
        if (!parseFormats(formats, at, out.formats, error, 0)) {
            error = "field description " + raw.tag.toStdString() + ": " + error;
            return false;
        }
    }
    return true;
}

// Cuts one field into labelled values. Each turn takes the next label and the next format, both
// wrapping round. Sixteen bytes under *YCOO!XCOO with b24 therefore give YCOO, XCOO, YCOO, XCOO.
bool readSubfields(const RawField& raw, const Definition& definition, Iso8211Reader::Field& field, std::string& error)
{
    if (definition.labels.isEmpty()) {
        return true;
    }
    const int labels = definition.labels.size();
    const int formats = static_cast<int>(definition.formats.size());
    const QByteArray& data = raw.data;
    int at = 0;
    for (int i = 0;; ++i) {
        // A repeating field runs until its data is used up; any other takes each label exactly
        // once.
        if (definition.repeating ? at >= data.size() : i >= labels) {
            break;
        }
        if (definition.repeating && i > kMaxFormats * 64) {
            error = "field " + raw.tag.toStdString() + " repeats too often";
            return false;
        }
        const Format format = formats > 0 ? definition.formats[static_cast<size_t>(i % formats)] : Format{};
        const QByteArray& label = definition.labels.at(i % labels);
        QVariant value;
        if (format.width == 0) {
            int end = data.indexOf(kUnitTerminator, at);
            // The last text subfield may lack its terminator and then runs to the end. In a field
            // that does not repeat, text labels left over after the data come out empty.
            if (end < 0) {
                end = data.size();
            }
            value = data.mid(at, end - at);
            at = end + 1;
        } else {
            if (at + format.width > data.size()) {
                error = "field " + raw.tag.toStdString() + " truncated";
                return false;
            }
            if (format.type == 'b') {
                quint64 number = 0;
                // Binary numbers are stored lowest byte first, so the highest byte is taken first
                // and shifted up.
                for (int b = format.width - 1; b >= 0; --b) {
                    number = (number << 8) | static_cast<unsigned char>(data[at + b]);
                }
                // Subtracts 2 to the number of bits when the sign bit is set: bytes FE FF give
                // 65534, less 65536, which is -2. Eight-byte values are left to the plain cast
                // below, since a shift by 64 bits is undefined.
                if (format.binaryKind == 2 && format.width < 8 && (number >> (format.width * 8 - 1)) != 0) {
                    value = static_cast<qlonglong>(number) - (qlonglong(1) << (format.width * 8));
                } else if (format.binaryKind == 2) {
                    value = static_cast<qlonglong>(number);
                } else {
                    value = static_cast<qulonglong>(number);
                }
            } else {
                value = data.mid(at, format.width);
            }
            at += format.width;
        }
        field.subfields.emplace_back(label, value);
    }
    return true;
}

} // namespace

QVariant Iso8211Reader::Field::value(const QByteArray& label) const
{
    for (const auto& [name, value] : subfields) {
        if (name == label) {
            return value;
        }
    }
    return QVariant();
}

const Iso8211Reader::Field* Iso8211Reader::Record::field(const QByteArray& tag) const
{
    for (const Field& f : fields) {
        if (f.tag == tag) {
            // Points into this record's own vector, so it is valid only while the record lives and
            // `fields` is unchanged.
            return &f;
        }
    }
    return nullptr;
}

bool Iso8211Reader::hasDescriptiveLeader(const QByteArray& bytes)
{
    // Compares the signature alone; the lengths in the leader are left for read() to judge.
    return bytes.size() >= kLeaderSize && bytes.mid(5, 4) == "3LE1";
}

bool Iso8211Reader::read(const QByteArray& bytes, std::vector<Record>& records, std::string& error)
{
    records.clear();
    const char* data = bytes.constData();
    const int size = bytes.size();
    Leader leader;
    std::vector<RawField> raw;
    // readLeader() accepts any identifier, so L is demanded here. That test writes no message,
    // hence the fallback text below.
    if (!readLeader(data, size, leader, error) || leader.id != 'L' || !readRecord(data, leader, raw, error)) {
        error = "data descriptive record: " + (error.empty() ? std::string("leader is not ISO 8211") : error);
        return false;
    }
    QHash<QByteArray, Definition> definitions;
    for (const RawField& field : raw) {
        // This tag holds control data for the file as a whole, not the description of a data
        // field.
        if (field.tag == "0000") {
            continue;
        }
        Definition definition;
        if (!readDefinition(field, leader.fieldControlLength, definition, error)) {
            error = "data descriptive record: " + error;
            return false;
        }
        definitions.insert(field.tag, definition);
    }
    int at = leader.length;
    int number = 0;
    // Records follow one another without gaps, so stray bytes after the last one are taken for a
    // record and fail. A file with nothing after its descriptive record succeeds with no records.
    while (at < size) {
        ++number;
        Leader recordLeader;
        std::vector<RawField> fields;
        if (!readLeader(data + at, size - at, recordLeader, error) || !readRecord(data + at, recordLeader, fields, error)) {
            error = "record " + std::to_string(number) + ": " + error;
            return false;
        }
        Record record;
        for (const RawField& field : fields) {
            Field parsed;
            parsed.tag = field.tag;
            const auto definition = definitions.constFind(field.tag);
            // Without a description the bytes cannot be split, so an unknown tag fails the file
            // instead of being skipped.
            if (definition == definitions.constEnd()) {
                error = "record " + std::to_string(number) + ": field " + field.tag.toStdString() + " is not described";
                return false;
            }
            if (!readSubfields(field, definition.value(), parsed, error)) {
                error = "record " + std::to_string(number) + ": " + error;
                return false;
            }
            record.fields.push_back(std::move(parsed));
        }
        records.push_back(std::move(record));
        at += recordLeader.length;
    }
    return true;
}

} // namespace platform
