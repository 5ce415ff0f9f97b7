/*
 * Keeps the installed datasets, permits and certificates in memory and mirrors them to a JSON
 * index. open has to come first, since it sets the directory that commit writes to. A change
 * starts from a copy of the current state, which is altered and handed to commit; the copy
 * replaces the state once the index is written. The helpers come in pairs, one writing and one
 * reading the same keys, so a key renamed in one must be renamed in the other.
 */
#include "ChartStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include "utils/WholeFile.h"

namespace platform {

namespace {

const QString kIndexName = QStringLiteral("index.json");

// Dates go out as decimal strings because a JSON number may pass through a double, which is exact
// for integers only up to 2^53. updatesFromJson parses them back with toLongLong.
QJsonArray updatesToJson(const std::vector<DatasetUpdateInfo>& updates)
{
    QJsonArray out;
    for (const DatasetUpdateInfo& u : updates) {
        QJsonArray records;
        for (const UpdateRecordInfo& r : u.records) {
            QJsonArray positions;
            for (const QGeoCoordinate& p : r.positions) {
                // Latitude comes first; updatesFromJson relies on this order when it reads the
                // pair by index.
                positions.append(QJsonArray{p.latitude(), p.longitude()});
            }
            records.append(QJsonObject{{"operation", QString::fromStdString(r.operation)},
                                       {"name", QString::fromStdWString(r.objectName)},
                                       {"issued", QString::number(r.issueDate)},
                                       {"positions", positions}});
        }
        out.append(QJsonObject{{"number", static_cast<qint64>(u.updateNumber)},
                               {"edition", static_cast<qint64>(u.edition)},
                               {"date", QString::number(u.updateDate)},
                               {"info", QString::fromStdWString(u.info)},
                               {"canceled", u.canceled},
                               {"records", records}});
    }
    return out;
}

std::vector<DatasetUpdateInfo> updatesFromJson(const QJsonArray& array)
{
    std::vector<DatasetUpdateInfo> out;
    for (const auto& value : array) {
        // A value that is not an object becomes an empty one, so its fields fall back to zero,
        // false or empty text and the entry is still added.
        const QJsonObject o = value.toObject();
        DatasetUpdateInfo u;
        u.updateNumber = static_cast<uint32_t>(o["number"].toInt());
        u.edition = static_cast<uint32_t>(o["edition"].toInt());
        u.updateDate = o["date"].toString().toLongLong();
        u.info = o["info"].toString().toStdWString();
        u.canceled = o["canceled"].toBool();
        for (const auto& recordValue : o["records"].toArray()) {
            const QJsonObject r = recordValue.toObject();
            UpdateRecordInfo record;
            record.operation = r["operation"].toString().toStdString();
            // updatesToJson does not write a number per record. It is restored from the enclosing
            // update, so the two agree after a load.
            record.updateNumber = u.updateNumber;
            record.objectName = r["name"].toString().toStdWString();
            record.issueDate = r["issued"].toString().toLongLong();
            for (const auto& position : r["positions"].toArray()) {
                const QJsonArray pair = position.toArray();
                // A bad position is dropped alone and the record keeps the rest. A pair such as
                // [95, 10] passes this size test but fails isValid below, as a latitude ends at
                // 90.
                if (pair.size() != 2) {
                    continue;
                }
                const QGeoCoordinate p(pair.at(0).toDouble(), pair.at(1).toDouble());
                if (p.isValid()) {
                    record.positions.push_back(p);
                }
            }
            u.records.push_back(std::move(record));
        }
        out.push_back(std::move(u));
    }
    return out;
}

// The dataset name is left out on purpose of the layout: the cell sits inside its dataset's
// object, and cellFromJson receives the name from there. The cell pointer must not be null, since
// its data is read at once.
QJsonObject cellToJson(const ChartStore::Cell& stored)
{
    const ChartCellStandIn::Data& d = stored.cell->data();
    QJsonObject o;
    o["name"] = d.name;
    o["south"] = d.south;
    o["west"] = d.west;
    o["north"] = d.north;
    o["east"] = d.east;
    o["scale"] = d.compilationScale;
    o["edition"] = static_cast<qint64>(d.edition);
    o["update"] = static_cast<qint64>(d.updateNumber);
    o["issued"] = QString::number(d.issueDateMs);
    o["updated"] = QString::number(d.updateDateMs);
    o["permitExpiry"] = QString::number(d.permitExpiryMs);
    o["official"] = d.official;
    o["information"] = d.information;
    o["withdrawn"] = QString::number(d.withdrawnMs);
    o["validUntil"] = QString::number(d.validUntilMs);
    o["outOfDate"] = d.outOfDate;
    o["kind"] = d.kind;
    o["updates"] = updatesToJson(d.updates);
    // The rejection mark and the visibility belong to the cell object and not to its Data, so
    // cellFromJson has to set them after construction.
    o["rejectedFrom"] = static_cast<qint64>(stored.cell->rejectedFrom());
    o["encrypted"] = stored.encrypted;
    o["visible"] = stored.cell->isVisible();
    o["files"] = QJsonArray::fromStringList(stored.files);
    return o;
}

ChartStore::Cell cellFromJson(const QJsonObject& o, const QString& dataset)
{
    ChartCellStandIn::Data d;
    d.name = o["name"].toString();
    d.dataset = dataset;
    d.south = o["south"].toDouble();
    d.west = o["west"].toDouble();
    d.north = o["north"].toDouble();
    d.east = o["east"].toDouble();
    d.compilationScale = o["scale"].toDouble();
    // A missing edition reads as 999. Missing "official" and "visible" read as true and a missing
    // "kind" as 1, while the other keys fall back to zero, false or empty; changing a default
    // changes how an index without that key loads.
    d.edition = static_cast<uint32_t>(o["edition"].toInt(999));
    d.updateNumber = static_cast<uint32_t>(o["update"].toInt());
    d.issueDateMs = o["issued"].toString().toLongLong();
    d.updateDateMs = o["updated"].toString().toLongLong();
    d.permitExpiryMs = o["permitExpiry"].toString().toLongLong();
    d.official = o["official"].toBool(true);
    d.information = o["information"].toString();
    d.withdrawnMs = o["withdrawn"].toString().toLongLong();
    d.validUntilMs = o["validUntil"].toString().toLongLong();
    d.outOfDate = o["outOfDate"].toBool();
    d.kind = o["kind"].toInt(1);
    d.updates = updatesFromJson(o["updates"].toArray());
    ChartStore::Cell cell;
    cell.cell = std::make_shared<ChartCellStandIn>(d);
    cell.cell->setVisible(o["visible"].toBool(true));
    cell.cell->setRejectedFrom(static_cast<uint32_t>(o["rejectedFrom"].toInt()));
    cell.encrypted = o["encrypted"].toBool();
    for (const auto& file : o["files"].toArray()) {
        cell.files << file.toString();
    }
    return cell;
}

} // namespace

// The result points into the datasets vector, so adding or removing a dataset can leave it
// dangling; look the name up again after such a change. With duplicate names the first one is
// found, and null means there is none.
ChartStore::Dataset* ChartStore::State::dataset(const QString& name)
{
    for (Dataset& d : datasets) {
        if (d.name == name) {
            return &d;
        }
    }
    return nullptr;
}

bool ChartStore::isSafeName(const QString& name)
{
    // The leading-dot test also covers "." and "..". Both kinds of slash are refused on every
    // platform, so the name stays a single path component.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\'))) {
        return false;
    }
    for (const QChar c : name) {
        // The control category also takes in 0x80 to 0x9f, which the two numeric tests do not
        // reach.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

// A missing index, or a damaged one that was set aside, still counts as success with an empty
// store. False means that the directory cannot be made, the index cannot be read, or a damaged
// index cannot be renamed; error is written in just these cases.
bool ChartStore::open(const QString& directory, std::string& error, std::string& notice)
{
    notice.clear();
    // An absolute path keeps later commits in the same place even if the process changes its
    // working directory.
    m_directory = QDir(directory).absolutePath();
    // Emptied before anything is read, because the loops below append: a second open would
    // otherwise add to the earlier contents.
    m_state = State{};
    if (!QDir().mkpath(m_directory)) {
        error = m_directory.toStdString() + ": cannot be made";
        return false;
    }
    QFile file(QDir(m_directory).filePath(kIndexName));
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.fileName().toStdString() + ": cannot be read";
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    // Closed before the rename further down, as Windows does not let an open file be renamed this
    // way.
    file.close();
    // A document can parse and still be refused: a top-level array is valid JSON but not an
    // object. The parser's message is used just when the document is null.
    if (!document.isObject()) {
        // A damaged index is kept aside for a maintainer and the store starts empty where it is:
        // falling back to a private store instead would drop every later installation at exit.
        const QString reason = document.isNull() ? parseError.errorString() : QStringLiteral("no JSON object");
        const QString stem = file.fileName() + QStringLiteral(".corrupt-") + QString::number(QDateTime::currentMSecsSinceEpoch());
        QString aside = stem;
        // QFile::rename does not overwrite, so a free name is needed. If the stem is taken, "-1"
        // is tried, then "-2", and so on.
        for (int n = 1; QFileInfo::exists(aside); ++n) {
            aside = stem + QLatin1Char('-') + QString::number(n);
        }
        if (!QFile::rename(file.fileName(), aside)) {
            error = file.fileName().toStdString() + ": " + reason.toStdString() + ", and it cannot be set aside";
            return false;
        }
        notice = file.fileName().toStdString() + ": " + reason.toStdString() + "; kept as " + aside.toStdString()
                 + ", the store starts empty";
        return true;
    }
    const QJsonObject root = document.object();
    for (const auto& value : root["adopted"].toArray()) {
        m_state.adopted.insert(value.toString());
    }
    for (const auto& value : root["datasets"].toArray()) {
        const QJsonObject o = value.toObject();
        Dataset dataset;
        dataset.name = o["name"].toString();
        if (!isSafeName(dataset.name)) {
            // The whole dataset is skipped with its cells, while loading goes on with the next
            // one.
            continue;
        }
        for (const auto& cell : o["cells"].toArray()) {
            dataset.cells.push_back(cellFromJson(cell.toObject(), dataset.name));
        }
        m_state.datasets.push_back(std::move(dataset));
    }
    for (const auto& value : root["permits"].toArray()) {
        const QJsonObject o = value.toObject();
        m_state.permits.push_back(Permit{o["cell"].toString().toStdWString(), o["source"].toString().toStdWString(),
                                         o["expiry"].toString().toLongLong()});
    }
    for (const auto& value : root["certificates"].toArray()) {
        const QJsonObject o = value.toObject();
        SACertificate c;
        c.name = o["name"].toString().toStdWString();
        // The bytes are binary, so the index holds them as base64; that alphabet is plain ASCII,
        // and toLatin1 loses nothing.
        c.engineBytes1 = QByteArray::fromBase64(o["der"].toString().toLatin1());
        c.engineBytes2 = QByteArray::fromBase64(o["sha256"].toString().toLatin1());
        c.start = o["start"].toString().toLongLong();
        c.end = o["end"].toString().toLongLong();
        c.isIHO = o["iho"].toBool();
        m_state.certificates.push_back(c);
    }
    return true;
}

// Builds the whole document from `next`, so whatever the caller left out of it disappears from the
// index. Copies of a State share their cell objects through shared_ptr: a change made on a cell
// itself, such as its visibility, shows in the current state at once, whether or not this write
// succeeds.
bool ChartStore::commit(State next, std::string& error)
{
    QJsonObject root;
    root["version"] = 1;
    QJsonArray adopted;
    // A QSet has no fixed order, so this array may be ordered differently from one write to the
    // next. open puts the names back into a set, where order has no meaning.
    for (const QString& name : next.adopted) {
        adopted.append(name);
    }
    root["adopted"] = adopted;
    QJsonArray datasets;
    for (const Dataset& dataset : next.datasets) {
        QJsonArray cells;
        for (const Cell& cell : dataset.cells) {
            cells.append(cellToJson(cell));
        }
        datasets.append(QJsonObject{{"name", dataset.name}, {"cells", cells}});
    }
    root["datasets"] = datasets;
    QJsonArray permits;
    for (const Permit& p : next.permits) {
        permits.append(QJsonObject{{"cell", QString::fromStdWString(p.cell)},
                                   {"source", QString::fromStdWString(p.source)},
                                   {"expiry", QString::number(p.expiry)}});
    }
    root["permits"] = permits;
    QJsonArray certificates;
    for (const SACertificate& c : next.certificates) {
        certificates.append(QJsonObject{{"name", QString::fromStdWString(c.name)},
                                        {"der", QString::fromLatin1(c.engineBytes1.toBase64())},
                                        {"sha256", QString::fromLatin1(c.engineBytes2.toBase64())},
                                        {"start", QString::number(c.start)},
                                        {"end", QString::number(c.end)},
                                        {"iho", c.isIHO}});
    }
    root["certificates"] = certificates;
    QString writeError;
    if (velmora::ecs::utils::WholeFile::write(QDir(m_directory).filePath(kIndexName), QJsonDocument(root).toJson(),
                                              writeError) != velmora::ecs::utils::WholeFile::WriteResult::Written) {
        error = "chart store index: " + writeError.toStdString();
        return false;
    }
    // Must follow the write: swapped in earlier, a failed write would leave the memory ahead of
    // the index on disk.
    m_state = std::move(next);
    return true;
}

} // namespace platform
