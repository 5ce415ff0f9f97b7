/*
 * Turns a JSON document into an immutable set of chart data and answers a few lookups on it.
 * fromFile() and harbourFixture() both end in fromJson(), which reads cells before features and
 * display groups before features, because each feature is checked against the cell names and group
 * keys already collected. The first entry that fails a check stops the load: the caller gets null
 * and a message in error, and the half-built fixture is dropped. harbourFixture() loads once per
 * process and falls back to an empty fixture, so its callers do not get null.
 */
#include "ChartFixture.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include "S57Codes.h"

// Resources of a static library are registered by name, outside any namespace.
static void initSdkFixtureResources() { Q_INIT_RESOURCE(sdk_fixture); }

namespace platform {

namespace {

constexpr int64_t kDayMs = 24LL * 3600 * 1000;

// "yyyy-MM-dd" as ms UTC at the start (or, with endOfDay, the last ms) of that day.
bool parseDay(const QJsonValue& value, int64_t& out, bool endOfDay = false)
{
    // A missing or null date is accepted and gives 0, which the cell data reads as "never" or "no
    // end". A number or other non-string becomes an empty string below and fails as an invalid
    // date.
    if (value.isUndefined() || value.isNull()) {
        out = 0;
        return true;
    }
    const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
    if (!date.isValid()) {
        return false;
    }
    // For 1970-01-02 this gives 86400000, or 172799999 with endOfDay, the last millisecond before
    // the next day starts.
    out = QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() + (endOfDay ? kDayMs - 1 : 0);
    return true;
}

bool parsePosition(const QJsonValue& value, QGeoCoordinate& out)
{
    const QJsonArray pair = value.toArray();
    if (pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble()) {
        return false;
    }
    // The order is latitude, then longitude. [95, 10] is refused by isValid() since latitude ends
    // at 90, but out has been overwritten by then.
    out = QGeoCoordinate(pair[0].toDouble(), pair[1].toDouble());
    return out.isValid();
}

bool parseRing(const QJsonValue& value, std::vector<QGeoCoordinate>& out)
{
    out.clear();
    for (const auto& vertex : value.toArray()) {
        QGeoCoordinate c;
        if (!parsePosition(vertex, c)) {
            return false;
        }
        out.push_back(c);
    }
    // A missing value or one that is not an array reads as an empty array, so it fails here.
    // Callers need to check only for a higher minimum of vertices.
    return !out.empty();
}

QVariant attributeValue(const QJsonValue& value)
{
    if (value.isBool()) {
        return value.toBool();
    }
    if (value.isDouble()) {
        const double d = value.toDouble();
        // JSON does not tell 12 from 12.0, so whole numbers become int and the rest stay double:
        // 12.0 gives int 12, 12.5 stays 12.5. The 2e9 limit keeps the cast inside the range of a
        // 32-bit int.
        if (std::floor(d) == d && std::abs(d) < 2e9) {
            return static_cast<int>(d);
        }
        return d;
    }
    // Null, arrays and objects also land here and become an empty string.
    return value.toString();
}

// Reads one group and its subtree depth first. The visibility map doubles as the set of keys
// already seen, and fromJson() passes the same map for all trees, so a key must be unique across
// the whole document. On failure the maps keep what was added so far, which is harmless only
// because the caller then discards the fixture.
bool parseGroup(const QJsonObject& json, DisplayGroup& group, std::map<QString, bool>& visibility,
                QHash<QString, ChartFixture::Category>& categories, QString& error)
{
    const QString key = json.value("key").toString();
    if (key.isEmpty()) {
        error = "display group without a key";
        return false;
    }
    if (visibility.count(key) != 0) {
        error = "display group key used twice: " + key;
        return false;
    }
    group.key = key.toStdWString();
    // A group without a text shows its key instead.
    group.text = json.value("text").toString(key).toStdWString();
    group.visible = json.value("visible").toBool(true);
    visibility[key] = group.visible;
    const QString category = json.value("category").toString("standard");
    // Any category name other than "base" or "other" counts as standard, including a misspelt one.
    categories.insert(key, category == "base"       ? ChartFixture::Base
                           : category == "other"    ? ChartFixture::Other
                                                    : ChartFixture::Standard);
    for (const auto& child : json.value("children").toArray()) {
        DisplayGroup childGroup;
        if (!parseGroup(child.toObject(), childGroup, visibility, categories, error)) {
            return false;
        }
        // The child is attached only after its own subtree has been read, since the move leaves
        // childGroup empty.
        group.children.push_back(std::move(childGroup));
    }
    return true;
}

int drawingRank(ChartObjectStandIn::Geometry geometry)
{
    return geometry == ChartObjectStandIn::Area ? 0 : geometry == ChartObjectStandIn::Line ? 1 : 2;
}

} // namespace

ChartFixture::Category ChartFixture::category(const QString& groupKey) const
{
    // An unknown key gives Standard, the same result as a group that names no category.
    return m_categories.value(groupKey, Standard);
}

double ChartFixture::defaultScale(const QString& sceneName) const
{
    const auto it = m_defaultScales.find(sceneName);
    return it == m_defaultScales.end() ? 0.0 : it->second;
}

std::vector<std::shared_ptr<ChartCellStandIn>> ChartFixture::cellsAt(double latitude, double longitude) const
{
    std::vector<std::shared_ptr<ChartCellStandIn>> out;
    for (const auto& cell : m_cells) {
        if (cell->covers(latitude, longitude)) {
            out.push_back(cell);
        }
    }
    // Scales are stored as denominators, so ascending order puts 12000 before 50000. The stable
    // sort keeps cells of equal scale in file order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a->data().compilationScale < b->data().compilationScale;
    });
    return out;
}

// Makes a new fixture at each call, with no contents and an invalid default centre.
std::shared_ptr<const ChartFixture> ChartFixture::empty() { return std::make_shared<ChartFixture>(); }

std::shared_ptr<const ChartFixture> ChartFixture::fromFile(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + ": " + file.errorString();
        return nullptr;
    }
    auto fixture = fromJson(file.readAll(), error);
    if (!fixture) {
        // fromJson() does not know where its bytes came from, so the path is put in front of its
        // message here.
        error = path + ": " + error;
    }
    return fixture;
}

std::shared_ptr<const ChartFixture> ChartFixture::harbourFixture()
{
    static std::once_flag once;
    static std::shared_ptr<const ChartFixture> fixture;
    // Threads that arrive during the first load wait until it is done, and every call then returns
    // the same shared fixture.
    std::call_once(once, [] {
        // Must run before fromFile(): the ":/" path cannot be opened until the resources are
        // registered.
        initSdkFixtureResources();
        QString error;
        fixture = fromFile(":/platform/sdk/harbour.json", error);
        if (!fixture) {
            qWarning("chart engine stand-in: the harbour fixture does not load: %s", qPrintable(error));
            fixture = empty();
        }
    });
    return fixture;
}

std::shared_ptr<const ChartFixture> ChartFixture::fromJson(const QByteArray& json, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // A syntax error gives a null document and the parser's message. Valid JSON with an array at
    // the top is not null and gets the other message.
    if (!document.isObject()) {
        error = document.isNull() ? parseError.errorString() : QString("the top level is not an object");
        return nullptr;
    }
    const QJsonObject root = document.object();
    auto fixture = std::make_shared<ChartFixture>();

    const QJsonObject view = root.value("view").toObject();
    // The result is not checked: a missing or bad centre does not stop the load but leaves an
    // invalid coordinate, so users of defaultCentre() must test it with isValid().
    parsePosition(view.value("centre"), fixture->m_defaultCentre);
    const QJsonObject scales = view.value("scales").toObject();
    for (auto it = scales.begin(); it != scales.end(); ++it) {
        // Zero, negative and non-numeric scales are skipped, so defaultScale() returns 0 for those
        // scenes.
        if (it.value().toDouble() > 0.0) {
            fixture->m_defaultScales[it.key()] = it.value().toDouble();
        }
    }

    // Cells, grouped into datasets in the order the datasets first appear.
    std::map<QString, std::shared_ptr<ChartCellStandIn>> cellsByName;
    // Names from the top-level list come first and get a dataset even if no cell uses them. Names
    // met only in cells are appended as the cells are read.
    std::vector<QString> datasetOrder;
    for (const auto& name : root.value("datasets").toArray()) {
        datasetOrder.push_back(name.toString());
    }
    for (const auto& value : root.value("cells").toArray()) {
        const QJsonObject json = value.toObject();
        ChartCellStandIn::Data data;
        data.name = json.value("name").toString();
        data.dataset = json.value("dataset").toString();
        const QJsonArray bbox = json.value("bbox").toArray();
        if (data.name.isEmpty() || data.dataset.isEmpty() || bbox.size() != 4) {
            error = "a cell needs a name, a dataset and a bbox [south, west, north, east]";
            return nullptr;
        }
        if (cellsByName.count(data.name) != 0) {
            error = "cell listed twice: " + data.name;
            return nullptr;
        }
        data.south = bbox[0].toDouble();
        data.west = bbox[1].toDouble();
        data.north = bbox[2].toDouble();
        data.east = bbox[3].toDouble();
        // The edges are compared as plain numbers, so a box across the 180 degree meridian, such
        // as west 179 and east -179, is refused, as is one of zero width or height.
        if (!(data.south < data.north) || !(data.west < data.east)) {
            error = "cell " + data.name + ": empty bbox";
            return nullptr;
        }
        data.compilationScale = json.value("scale").toDouble();
        // A missing scale reads as 0 and is refused here, so every loaded cell has a positive
        // scale for cellsAt() to sort by.
        if (!(data.compilationScale > 0.0)) {
            error = "cell " + data.name + ": no compilation scale";
            return nullptr;
        }
        data.edition = static_cast<uint32_t>(json.value("edition").toInt(999));
        data.updateNumber = static_cast<uint32_t>(json.value("update").toInt(0));
        data.official = json.value("official").toBool(true);
        data.outOfDate = json.value("outOfDate").toBool(false);
        data.kind = json.value("kind").toInt(1);
        data.information = json.value("info").toString();
        // The permit expiry and the end of validity include their named day, so they take its last
        // millisecond. The other dates take the start of the day.
        if (!parseDay(json.value("issued"), data.issueDateMs) || !parseDay(json.value("updated"), data.updateDateMs)
            || !parseDay(json.value("permitExpiry"), data.permitExpiryMs, true)
            || !parseDay(json.value("withdrawn"), data.withdrawnMs)
            || !parseDay(json.value("validUntil"), data.validUntilMs, true)) {
            error = "cell " + data.name + ": a date is not yyyy-MM-dd";
            return nullptr;
        }
        for (const auto& updateValue : json.value("updates").toArray()) {
            const QJsonObject u = updateValue.toObject();
            DatasetUpdateInfo update;
            update.updateNumber = static_cast<uint32_t>(u.value("number").toInt());
            // An update that gives no edition takes the edition of its cell, so data.edition must
            // be set before this loop.
            update.edition = static_cast<uint32_t>(u.value("edition").toInt(static_cast<int>(data.edition)));
            if (!parseDay(u.value("date"), update.updateDate)) {
                error = "cell " + data.name + ": an update date is not yyyy-MM-dd";
                return nullptr;
            }
            update.info = u.value("info").toString().toStdWString();
            update.canceled = u.value("canceled").toBool(false);
            for (const auto& recordValue : u.value("records").toArray()) {
                const QJsonObject r = recordValue.toObject();
                UpdateRecordInfo record;
                record.operation = r.value("operation").toString().toStdString();
                // A record takes the number and date of its update unless it has its own issue
                // date. The contains() test is needed because parseDay() would set a missing date
                // to 0 and so wipe the inherited one.
                record.updateNumber = update.updateNumber;
                record.issueDate = update.updateDate;
                if (r.contains("issued") && !parseDay(r.value("issued"), record.issueDate)) {
                    error = "cell " + data.name + ": a record's issue date is not yyyy-MM-dd";
                    return nullptr;
                }
                record.objectName = r.value("name").toString().toStdWString();
                for (const auto& position : r.value("positions").toArray()) {
                    const QJsonArray pair = position.toArray();
                    if (pair.size() != 2) {
                        error = "cell " + data.name + ": a record's position is not [lat, lon]";
                        return nullptr;
                    }
                    record.positions.emplace_back(pair[0].toDouble(), pair[1].toDouble());
                }
                update.records.push_back(std::move(record));
            }
            data.updates.push_back(std::move(update));
        }
        if (std::find(datasetOrder.begin(), datasetOrder.end(), data.dataset) == datasetOrder.end()) {
            datasetOrder.push_back(data.dataset);
        }
        auto cell = std::make_shared<ChartCellStandIn>(std::move(data));
        // data has been moved from, so the name is read back from the cell. The map, the fixture
        // and later the datasets all share this one cell object.
        cellsByName[cell->data().name] = cell;
        fixture->m_cells.push_back(cell);
    }
    // Runs after all cells are read, because a dataset's cell list is const once built. Within a
    // dataset the cells keep their file order.
    for (const auto& datasetName : datasetOrder) {
        std::vector<std::shared_ptr<ChartCellStandIn>> cells;
        for (const auto& cell : fixture->m_cells) {
            if (cell->data().dataset == datasetName) {
                cells.push_back(cell);
            }
        }
        fixture->m_datasets.push_back(std::make_shared<ChartDataSetStandIn>(datasetName, std::move(cells)));
    }

    // Display groups.
    for (const auto& value : root.value("displayGroups").toArray()) {
        const QJsonObject json = value.toObject();
        DisplayGroupsTree tree;
        tree.key = json.value("key").toString().toStdWString();
        tree.text = json.value("text").toString(json.value("key").toString()).toStdWString();
        if (tree.key.empty()) {
            error = "display-group tree without a key";
            return nullptr;
        }
        // The root repeats the tree's key and text but is not entered in the visibility map. A
        // feature therefore cannot refer to the root's key, only to the keys of groups below it.
        tree.root.key = tree.key;
        tree.root.text = tree.text;
        tree.root.visible = true;
        for (const auto& child : json.value("children").toArray()) {
            DisplayGroup group;
            if (!parseGroup(child.toObject(), group, fixture->m_initialVisibility, fixture->m_categories, error)) {
                return nullptr;
            }
            tree.root.children.push_back(std::move(group));
        }
        fixture->m_trees.push_back(std::move(tree));
    }

    // Features.
    std::set<uint64_t> ids;
    for (const auto& value : root.value("features").toArray()) {
        const QJsonObject json = value.toObject();
        ChartObjectStandIn::Data data;
        // The id arrives as a double, which holds whole numbers exactly only up to 2^53
        // (9007199254740992). Larger ids may be rounded and then clash as duplicates.
        data.identity = static_cast<uint64_t>(json.value("id").toDouble(0));
        const QString what = "feature " + QString::number(data.identity);
        // A missing id reads as 0 and is refused; 0 is also the value that means "no master"
        // below.
        if (data.identity == 0 || !ids.insert(data.identity).second) {
            error = what + ": a feature needs a unique id above 0";
            return nullptr;
        }
        data.acronym = json.value("class").toString();
        // A given code wins over the acronym, which is then not looked up. A negative code from
        // either source is treated as unknown.
        data.classCode = json.contains("code") ? json.value("code").toInt() : S57Codes::classCode(data.acronym);
        if (data.classCode < 0) {
            error = what + ": unknown object class " + data.acronym;
            return nullptr;
        }
        data.code = data.classCode;
        data.group = json.value("objectGroup").toInt(2);
        data.displayGroup = json.value("group").toString();
        // A feature may have no display group, but a group it names must already have been read
        // from a tree.
        if (!data.displayGroup.isEmpty() && fixture->m_initialVisibility.count(data.displayGroup) == 0) {
            error = what + ": unknown display group " + data.displayGroup;
            return nullptr;
        }
        const auto cell = cellsByName.find(json.value("cell").toString());
        if (cell == cellsByName.end()) {
            error = what + ": unknown cell " + json.value("cell").toString();
            return nullptr;
        }
        // Every loaded feature gets a cell, and the sort below relies on this when it uses the
        // pointer without a null check.
        data.cell = cell->second;
        data.sortValue = json.value("sort").toInt(0);
        data.master = static_cast<uint64_t>(json.value("slaveOf").toDouble(0));
        // ids holds only what has been read so far, so a master must come earlier in the file. The
        // sort below may still place a slave before its master in features().
        if (data.master != 0 && ids.count(data.master) == 0) {
            error = what + ": a slave names a master listed before it";
            return nullptr;
        }
        // If an entry has several geometry keys, point wins over line and line over area; the
        // others are ignored.
        if (json.contains("point")) {
            data.geometry = ChartObjectStandIn::Point;
            QGeoCoordinate c;
            if (!parsePosition(json.value("point"), c)) {
                error = what + ": bad point";
                return nullptr;
            }
            data.rings = {{c}};
        } else if (json.contains("line")) {
            data.geometry = ChartObjectStandIn::Line;
            std::vector<QGeoCoordinate> ring;
            if (!parseRing(json.value("line"), ring) || ring.size() < 2) {
                error = what + ": a line needs two vertices";
                return nullptr;
            }
            data.rings = {ring};
        } else if (json.contains("area")) {
            data.geometry = ChartObjectStandIn::Area;
            // The file order of the rings is kept, since the first is taken as the outline and the
            // rest as holes. A ring need not repeat its first vertex at the end.
            for (const auto& ringValue : json.value("area").toArray()) {
                std::vector<QGeoCoordinate> ring;
                if (!parseRing(ringValue, ring) || ring.size() < 3) {
                    error = what + ": an area ring needs three vertices";
                    return nullptr;
                }
                data.rings.push_back(std::move(ring));
            }
            if (data.rings.empty()) {
                error = what + ": an area needs a ring";
                return nullptr;
            }
        } else {
            error = what + ": no geometry (point, line or area)";
            return nullptr;
        }
        const QJsonObject attributes = json.value("attributes").toObject();
        for (auto it = attributes.begin(); it != attributes.end(); ++it) {
            bool numeric = false;
            // A key may be a number or an acronym: "33" is used as code 33 directly, while a key
            // that is not a number goes through the lookup.
            int code = it.key().toInt(&numeric);
            if (!numeric) {
                code = S57Codes::attributeCode(it.key());
            }
            if (code < 0) {
                error = what + ": unknown attribute " + it.key();
                return nullptr;
            }
            data.attributes[code] = attributeValue(it.value());
        }
        fixture->m_features.push_back(std::make_shared<ChartObjectStandIn>(std::move(data)));
    }
    // Geometry decides first, so an area comes before a line whatever their cells. The sort is
    // stable, so features that tie on both tests keep their file order.
    std::stable_sort(fixture->m_features.begin(), fixture->m_features.end(), [](const auto& a, const auto& b) {
        const int ra = drawingRank(a->data().geometry), rb = drawingRank(b->data().geometry);
        if (ra != rb) {
            return ra < rb;
        }
        QVariant sa, sb;
        a->data().cell->getAttribute(33, sa);
        b->data().cell->getAttribute(33, sb);
        // Larger values come first: a feature whose cell gives 50000 is placed before one whose
        // cell gives 12000.
        return sa.toDouble() > sb.toDouble();
    });

    for (const auto& value : root.value("areaNames").toArray()) {
        const QJsonObject json = value.toObject();
        AreaName area;
        area.name = json.value("name").toString();
        // An area name has a single ring without holes. parseRing() accepts one vertex, so the
        // minimum of three is checked here.
        if (area.name.isEmpty() || !parseRing(json.value("area"), area.area) || area.area.size() < 3) {
            error = "an area name needs a name and an area of three vertices";
            return nullptr;
        }
        fixture->m_areaNames.push_back(std::move(area));
    }
    for (const auto& value : root.value("distanceMarks").toArray()) {
        const QJsonObject json = value.toObject();
        DistanceMark mark;
        // Only the position is required. A mark without a name or distance loads with an empty
        // name and distance 0.
        if (!parsePosition(json.value("position"), mark.position)) {
            error = "a distance mark needs a position";
            return nullptr;
        }
        mark.info.name = json.value("name").toString().toStdWString();
        mark.info.distance = json.value("distance").toDouble();
        mark.info.fromMark = json.value("fromMark").toBool(false);
        fixture->m_distanceMarks.push_back(std::move(mark));
    }
    return fixture;
}

} // namespace platform
