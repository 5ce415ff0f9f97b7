#pragma once

#include <QByteArray>
#include <QVariant>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Reads ISO/IEC 8211 files as S-57 exchange sets use them: the leader, the directory and the
// field area of every record, and the subfields of each data field by the format controls of
// the data descriptive record. Every length and offset is checked against the bytes at hand, so
// a damaged or truncated file ends in an error, never in a read past its end.
class Iso8211Reader {
public:
    struct Field {
        QByteArray tag;
        // Subfields in order: label and value (text subfields as QByteArray, binary ones as
        // qlonglong or qulonglong).
        std::vector<std::pair<QByteArray, QVariant>> subfields;

        // The first subfield with that label; invalid when there is none.
        QVariant value(const QByteArray& label) const;
        QByteArray text(const QByteArray& label) const { return value(label).toByteArray().trimmed(); }
    };
    struct Record {
        std::vector<Field> fields;
        // The first field with that tag, or null.
        const Field* field(const QByteArray& tag) const;
    };

    // The data records of the file, in file order. False with a message ("record 3: ...",
    // counting the data records from 1) when the file is not ISO 8211 or is damaged.
    static bool read(const QByteArray& bytes, std::vector<Record>& records, std::string& error);

    // Whether the bytes begin with the leader of a data descriptive record ("3LE1" at bytes 5
    // to 8), which every unencrypted S-57 file has.
    static bool hasDescriptiveLeader(const QByteArray& bytes);
};

} // namespace platform
