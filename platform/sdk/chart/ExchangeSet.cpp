/*
 * Turns an exchange set directory into a list of described cell files. read() parses CATALOG.031
 * with Iso8211Reader, picks the records that name a binary file with a three-digit extension, and
 * takes each through path resolution, a bounding box check and a CRC comparison before looking
 * inside. A cell that is not encrypted is then parsed itself for its DSID and DSPM values, and an
 * update file also goes through updateRecords(). The first fault ends the run with one message, so
 * a set is accepted whole or not at all. No state is kept between calls.
 */
#include "ExchangeSet.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <map>

#include <zlib.h>

#include "Iso8211Reader.h"

namespace platform {

namespace {

// The size is tested before anything is loaded, so an oversized file costs no memory. A file of
// exactly `limit` bytes still passes. Messages carry the bare file name, not the full path.
bool readBytes(const QString& path, qint64 limit, QByteArray& out, std::string& error)
{
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly)) {
        error = name.toStdString() + ": cannot be read";
        return false;
    }
    if (file.size() > limit) {
        error = name.toStdString() + ": larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    out = file.readAll();
    return true;
}

// S-57 record names and codes the update history reads.
constexpr int kFeatureRecord = 100;
// Serves twice: as the RCNM of a node's own record, and as the first byte of an FSPT pointer to
// such a node.
constexpr int kIsolatedNode = 110;
// The same code that the attribute table in S57Codes.cpp gives for OBJNAM.
constexpr int kObjectName = 116;

// Pads to eight digits, so 0x1A2B prints as 00001A2B.
QString hex8(quint32 value) { return QString::number(value, 16).toUpper().rightJustified(8, QLatin1Char('0')); }

} // namespace

// Works in passes over the same records: first the scale factor, then every isolated node's
// position, then the features. A feature can therefore point to a node that comes later in the
// file. The update number and issue date are copied unchanged into each entry.
std::vector<UpdateRecordInfo> ExchangeSet::updateRecords(const std::vector<Iso8211Reader::Record>& records,
                                                         uint32_t update, int64_t issueDateMs)
{
    // Coordinates are integers scaled by the file's multiplication factor.
    double factor = 10000000.0;
    // Keyed by RCID, the number that the feature pointers carry. A repeated RCID keeps the last
    // position read.
    std::map<quint32, QGeoCoordinate> nodes;
    for (const auto& record : records) {
        if (const Iso8211Reader::Field* dspm = record.field("DSPM")) {
            const qlonglong comf = dspm->value("COMF").toLongLong();
            // A missing or non-positive COMF leaves the factor as it was, which also keeps the
            // divisions below from dividing by zero. With a factor of 10000000, a YCOO of
            // 515000000 becomes latitude 51.5.
            factor = comf > 0 ? static_cast<double>(comf) : factor;
        }
    }
    for (const auto& record : records) {
        const Iso8211Reader::Field* vrid = record.field("VRID");
        const Iso8211Reader::Field* sg2d = record.field("SG2D");
        if (vrid == nullptr || sg2d == nullptr || vrid->value("RCNM").toInt() != kIsolatedNode) {
            continue;
        }
        const QVariant y = sg2d->value("YCOO");
        const QVariant x = sg2d->value("XCOO");
        const QGeoCoordinate position(y.toLongLong() / factor, x.toLongLong() / factor);
        // An absent subfield converts to 0, which would pass as a real coordinate, so presence is
        // tested apart from range.
        if (y.isValid() && x.isValid() && position.isValid()) {
            nodes[static_cast<quint32>(vrid->value("RCID").toULongLong())] = position;
        }
    }
    std::vector<UpdateRecordInfo> out;
    for (const auto& record : records) {
        const Iso8211Reader::Field* frid = record.field("FRID");
        if (frid == nullptr || frid->value("RCNM").toInt() != kFeatureRecord) {
            continue;
        }
        UpdateRecordInfo info;
        // A missing RUIN converts to 0 and so lands in the default branch.
        switch (frid->value("RUIN").toInt()) {
        case 1:
            info.operation = "INSERT";
            break;
        case 2:
            info.operation = "DELETE";
            break;
        case 3:
            info.operation = "MODIFY";
            break;
        default:
            // An instruction S-57 does not define: listed, and shown as an unknown operation.
            info.operation = "RUIN " + frid->value("RUIN").toByteArray().toStdString();
            break;
        }
        info.updateNumber = update;
        info.issueDate = issueDateMs;
        if (const Iso8211Reader::Field* attf = record.field("ATTF")) {
            // ATTF is a flat run of pairs, a code followed by its value, hence the step of two.
            // The bound i + 1 leaves out a last code that has no value after it.
            for (size_t i = 0; i + 1 < attf->subfields.size(); i += 2) {
                if (attf->subfields[i].first == "ATTL" && attf->subfields[i].second.toInt() == kObjectName) {
                    info.objectName = QString::fromLatin1(attf->subfields[i + 1].second.toByteArray()).toStdWString();
                    break;
                }
            }
        }
        if (const Iso8211Reader::Field* fspt = record.field("FSPT")) {
            for (const auto& [label, value] : fspt->subfields) {
                const QByteArray name = value.toByteArray();
                // NAME is five raw bytes: one for the kind of record, four for its RCID. Pointers
                // to anything but an isolated node are passed over.
                if (label != "NAME" || name.size() != 5 || static_cast<unsigned char>(name[0]) != kIsolatedNode) {
                    continue;
                }
                quint32 rcid = 0;
                // The RCID is stored lowest byte first, so the loop runs from the last byte back.
                // Bytes 6E 39 30 00 00 give 0x00003039, which is node 12345.
                for (int b = 4; b >= 1; --b) {
                    rcid = (rcid << 8) | static_cast<unsigned char>(name[b]);
                }
                const auto node = nodes.find(rcid);
                // An update may point to a node it does not carry; the feature is then listed
                // without a position. The search still stops at this first isolated node pointer.
                if (node != nodes.end()) {
                    info.positions.push_back(node->second);
                }
                break;
            }
        }
        out.push_back(std::move(info));
    }
    return out;
}

int64_t ExchangeSet::dateMs(const QByteArray& yyyymmdd)
{
    // Blank or malformed text gives an invalid QDate, which becomes 0 below rather than an error.
    const QDate date = QDate::fromString(QString::fromLatin1(yyyymmdd.trimmed()), QStringLiteral("yyyyMMdd"));
    return date.isValid() ? QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch() : 0;
}

// Judges the entry's text first and the file system afterwards. `path` is already assigned when
// the link check runs, so callers may use it only after a true result.
bool ExchangeSet::resolve(const QString& root, const QString& entry, QString& path)
{
    QString normal = entry;
    // Catalogue entries may use backslashes. ENC_ROOT\GB5X01SW.000 becomes ENC_ROOT/GB5X01SW.000
    // below the root.
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The colon test refuses drive prefixes such as C: that do not begin with a slash.
    if (normal.isEmpty() || normal.startsWith(QLatin1Char('/')) || normal.contains(QLatin1Char(':'))) {
        return false;
    }
    const QStringList parts = normal.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String("..")) {
            return false;
        }
        for (const QChar c : part) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
                return false;
            }
        }
    }
    if (parts.isEmpty()) {
        return false;
    }
    path = QDir(root).absoluteFilePath(parts.join(QLatin1Char('/')));
    // A link inside the set may still lead out of it.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The canonical path is empty for a file that does not exist; such an entry passes here and
    // read() reports it as missing. The slash added to the root keeps /media/set2 from counting as
    // inside /media/set.
    return canonical.isEmpty() || canonical.startsWith(canonicalRoot + QLatin1Char('/'));
}

// SERIAL.ENC in the root settles the answer alone. Without it, the first listed cell that can be
// opened speaks for the whole set. An unreadable catalogue, or one with no cell that opens, gives
// false without a message.
bool ExchangeSet::looksEncrypted(const QString& root)
{
    if (QFileInfo::exists(QDir(root).filePath(QStringLiteral("SERIAL.ENC")))) {
        return true;
    }
    std::vector<CellFile> cells;
    std::string error;
    // Reading the set says it: an encrypted cell has no leader where a plain one has.
    QByteArray catalogue;
    if (!readBytes(QDir(root).filePath(QStringLiteral("CATALOG.031")), kMaxCatalogueBytes, catalogue, error)) {
        return false;
    }
    std::vector<Iso8211Reader::Record> records;
    if (!Iso8211Reader::read(catalogue, records, error)) {
        return false;
    }
    static const QRegularExpression cellFile(QStringLiteral("\\.\\d{3}$"));
    for (const auto& record : records) {
        const Iso8211Reader::Field* catd = record.field("CATD");
        if (catd == nullptr || catd->text("IMPL") != "BIN") {
            continue;
        }
        const QString entry = QString::fromLatin1(catd->text("FILE"));
        QString path;
        if (!cellFile.match(entry).hasMatch() || !resolve(root, entry, path)) {
            continue;
        }
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            // 24 bytes are one whole leader, all that the test needs. A shorter file has no leader
            // and so counts as encrypted.
            return !Iso8211Reader::hasDescriptiveLeader(file.read(24));
        }
    }
    return false;
}

// `cells` is emptied at the start, but after a failure it still holds the cells accepted before
// the fault, so callers should rely on it only when the result is true. A catalogue that lists no
// cells succeeds with an empty list.
bool ExchangeSet::read(const QString& root, std::vector<CellFile>& cells, std::string& error)
{
    cells.clear();
    QByteArray catalogue;
    if (!readBytes(QDir(root).filePath(QStringLiteral("CATALOG.031")), kMaxCatalogueBytes, catalogue, error)) {
        return false;
    }
    std::vector<Iso8211Reader::Record> records;
    if (!Iso8211Reader::read(catalogue, records, error)) {
        error = "CATALOG.031: " + error;
        return false;
    }
    // Looked up once; when the file is there, every cell of the set is marked encrypted, whatever
    // its first bytes look like.
    const bool serial = QFileInfo::exists(QDir(root).filePath(QStringLiteral("SERIAL.ENC")));
    // Splits GB5X01SW.001 into the name GB5X01SW and the update number 1.
    static const QRegularExpression cellFile(QStringLiteral("^(.*)\\.(\\d{3})$"));
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string where = "CATALOG.031: record " + std::to_string(i + 1) + ": ";
        const Iso8211Reader::Field* catd = records[i].field("CATD");
        // A record without CATD fails the whole set, while one that describes some other kind of
        // file is skipped further down.
        if (catd == nullptr) {
            error = where + "CATD field missing";
            return false;
        }
        const QString entry = QString::fromUtf8(catd->text("FILE"));
        const QString baseName = QString(entry).replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
        const auto match = cellFile.match(baseName);
        if (catd->text("IMPL") != "BIN" || !match.hasMatch()) {
            continue;
        }
        CellFile cell;
        cell.fileName = baseName;
        cell.name = match.captured(1);
        cell.fileUpdate = match.captured(2).toUInt();
        if (!resolve(root, entry, cell.path)) {
            error = where + "file entry " + entry.toStdString() + " leaves the exchange set";
            return false;
        }
        // resolve() lets a missing file through, so existence is tested here; a directory of that
        // name is refused too.
        if (!QFileInfo(cell.path).isFile()) {
            error = where + entry.toStdString() + " is missing";
            return false;
        }
        bool ok[4] = {false, false, false, false};
        cell.south = catd->text("SLAT").toDouble(&ok[0]);
        cell.west = catd->text("WLON").toDouble(&ok[1]);
        cell.north = catd->text("NLAT").toDouble(&ok[2]);
        cell.east = catd->text("ELON").toDouble(&ok[3]);
        // "nan", "inf" and 1704 read as numbers too, and no chart covers them.
        const auto onEarth = [](double value, double limit) { return std::isfinite(value) && std::fabs(value) <= limit; };
        // All four edges must parse and lie in range, with south not above north and west not
        // above east. Equal edges pass.
        if (!(ok[0] && ok[1] && ok[2] && ok[3]) || !onEarth(cell.south, 90.0) || !onEarth(cell.north, 90.0) ||
            !onEarth(cell.west, 180.0) || !onEarth(cell.east, 180.0) || cell.south > cell.north ||
            cell.west > cell.east) {
            error = where + entry.toStdString() + " has no bounding box";
            return false;
        }
        QByteArray bytes;
        if (!readBytes(cell.path, kMaxCellBytes, bytes, error)) {
            return false;
        }
        const QByteArray crcText = catd->text("CRCS");
        // The CRC is optional in the catalogue, and without one the file goes unchecked.
        if (!crcText.isEmpty()) {
            bool crcOk = false;
            const quint32 expected = crcText.toUInt(&crcOk, 16);
            // Computed over the bytes as stored, so an encrypted cell is checked without being
            // decrypted. The length fits uInt because readBytes() has capped it at kMaxCellBytes.
            const quint32 actual = static_cast<quint32>(
                crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size())));
            // CRC text that is not hexadecimal counts as a mismatch.
            if (!crcOk || expected != actual) {
                error = baseName.toStdString() + ": CRC " + hex8(actual).toStdString() + " does not match catalogue " +
                        QString::fromLatin1(crcText).toStdString();
                return false;
            }
        }
        cell.encrypted = serial || !Iso8211Reader::hasDescriptiveLeader(bytes);
        if (!cell.encrypted) {
            std::vector<Iso8211Reader::Record> cellRecords;
            std::string cellError;
            if (!Iso8211Reader::read(bytes, cellRecords, cellError)) {
                error = baseName.toStdString() + ": " + cellError;
                return false;
            }
            const Iso8211Reader::Field* dsid = nullptr;
            const Iso8211Reader::Field* dspm = nullptr;
            // Keeps the first DSID and the first DSPM found in any record. Both pointers reach
            // into cellRecords, which must stay unchanged while they are used.
            for (const auto& record : cellRecords) {
                dsid = dsid != nullptr ? dsid : record.field("DSID");
                dspm = dspm != nullptr ? dspm : record.field("DSPM");
            }
            if (dsid == nullptr) {
                error = baseName.toStdString() + ": DSID field missing";
                return false;
            }
            bool editionOk = false;
            cell.edition = dsid->text("EDTN").toUInt(&editionOk);
            // The edition is mandatory. An unreadable UPDN or date, by contrast, becomes 0, and a
            // missing DSPM leaves the scale at 0.
            if (!editionOk) {
                error = baseName.toStdString() + ": DSID has no edition";
                return false;
            }
            cell.update = dsid->text("UPDN").toUInt();
            cell.issueDateMs = dateMs(dsid->text("ISDT"));
            cell.updateDateMs = dateMs(dsid->text("UADT"));
            if (dspm != nullptr) {
                cell.compilationScale = dspm->value("CSCL").toDouble();
            }
            cell.comment = QString::fromLatin1(dsid->text("COMT"));
            // Base cells, with extension 000, get no record list. The entries carry the update
            // number from UPDN, not the one from the extension.
            if (cell.fileUpdate > 0) {
                cell.records = updateRecords(cellRecords, cell.update, cell.issueDateMs);
            }
        } else {
            // DSID cannot be read here, so the extension is the one source for the update number;
            // edition, dates and scale keep their defaults.
            cell.update = cell.fileUpdate;
        }
        cells.push_back(std::move(cell));
    }
    return true;
}

} // namespace platform
