/*
 * Keeps manual updates and user-chart objects in one map by feature id, mirrors them in an SQLite
 * store and draws them on the attached scenes. The two kinds are told apart by dataset name.
 * Create, update, delete and visibility changes run in one order: take a forced failure, lock
 * m_mutex, write a changed copy in one transaction, put it in the map, unlock, then report or
 * redraw. Unlocking first matters because redrawScenes locks the same non-recursive mutex.
 * Dictionary calls can be held back through a mutex and condition of their own, so a held call
 * does not block the objects.
 */
#include "ManualUpdateManagerStandIn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/geometries/box.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "../chart/ChartCellStandIn.h"
#include "../scene/SdkScene.h"
#include "ManualUpdateCatalogue.h"
#include "common/SqliteStatement.h"
#include "sdk/IChartCell.h"

namespace platform {

// This dataset name is what marks an object as a user-chart object. create, update, erase, list
// and the picture test it, so a manual update must not carry it.
const QString ManualUpdateManagerStandIn::kUserChartDataset = QStringLiteral("mariner_objects");
const QString ManualUpdateManagerStandIn::kStoreFileName = QStringLiteral("manual-updates.db3");

namespace {

namespace bg = boost::geometry;
using MuPoint = bg::model::d2::point_xy<double>; // longitude, latitude
using MuBox = bg::model::box<MuPoint>;
using MuLine = bg::model::linestring<MuPoint>;
using MuPolygon = bg::model::polygon<MuPoint, true, false>;

constexpr double kPi = 3.14159265358979323846;

std::shared_ptr<IChartCell> makeMarinerObjectsCell()
{
    ChartCellStandIn::Data data;
    data.name = ManualUpdateManagerStandIn::kUserChartDataset;
    data.dataset = ManualUpdateManagerStandIn::kUserChartDataset;
    data.south = -90.0;
    data.west = -180.0;
    data.north = 90.0;
    data.east = 180.0;
    data.official = false;
    data.kind = 0;
    return std::make_shared<ChartCellStandIn>(data);
}

// The vertices of a circle around centre, radius in nautical miles, on a local flat earth.
std::vector<QGeoCoordinate> muCircleRing(const QGeoCoordinate& centre, double radiusNm)
{
    std::vector<QGeoCoordinate> ring;
    // One degree of latitude is taken as 60 nautical miles, and longitude offsets are stretched by
    // 1/cos(latitude). A radius of 6 at latitude 60 gives 0.1 degrees to the north and 0.2 degrees
    // to the east.
    const double dLat = radiusNm / 60.0;
    // The floor of 0.01 keeps the division below finite near a pole, where the cosine goes to
    // zero.
    const double cosLat = std::max(0.01, std::cos(centre.latitude() * kPi / 180.0));
    // The vertices lie 10 degrees apart, clockwise from due north. The first is not repeated at
    // the end, so users of the ring close it themselves.
    for (int i = 0; i < 36; ++i) {
        const double a = i * 2.0 * kPi / 36.0;
        ring.emplace_back(std::clamp(centre.latitude() + dLat * std::cos(a), -90.0, 90.0),
                          centre.longitude() + dLat * std::sin(a) / cosLat);
    }
    return ring;
}

MuPoint muPointOf(const QGeoCoordinate& c) { return MuPoint(c.longitude(), c.latitude()); }

// Tests an object against a box in plain longitude and latitude degrees. Geometry type 3 is taken
// as a line, 4 as an area and 18 as a circle; other types meet the box when one of their points
// does.
bool muMeets(const MU::MasterObject& o, const MuBox& box)
{
    const auto& points = o.geometry.points;
    if (points.empty()) {
        return false;
    }
    switch (o.geometry.type) {
    case 3: {
        if (points.size() == 1) {
            return bg::intersects(muPointOf(points[0]), box);
        }
        MuLine line;
        for (const QGeoCoordinate& p : points) {
            line.push_back(muPointOf(p));
        }
        return bg::intersects(line, box);
    }
    case 4:
    case 18: {
        const std::vector<QGeoCoordinate> ring = o.geometry.type == 18 ? muCircleRing(points[0], o.geometry.radius) : points;
        if (ring.size() < 3) {
            return std::any_of(ring.begin(), ring.end(), [&](const QGeoCoordinate& p) { return bg::intersects(muPointOf(p), box); });
        }
        MuPolygon polygon;
        for (const QGeoCoordinate& p : ring) {
            polygon.outer().push_back(muPointOf(p));
        }
        // MuPolygon is declared clockwise and open, while the stored points may run either way.
        // correct reverses a ring of the wrong direction, whose area would otherwise count as
        // negative. As a polygon has an inside, a box lying wholly within the area meets it too.
        bg::correct(polygon);
        return bg::intersects(polygon, box);
    }
    default:
        return std::any_of(points.begin(), points.end(), [&](const QGeoCoordinate& p) { return bg::intersects(muPointOf(p), box); });
    }
}

QString muCellName(const std::shared_ptr<IChartCell>& cell)
{
    QString name;
    if (cell) {
        cell->getName(name);
    }
    return name;
}

QString muDatasetName(const std::shared_ptr<IChartCell>& cell)
{
    QString name;
    if (cell) {
        cell->getDatasetName(name);
    }
    return name;
}

} // namespace

ManualUpdateManagerStandIn::ManualUpdateManagerStandIn(std::shared_ptr<SdkCallLog> log)
    : m_log(log)
    , m_attachments("ManualUpdateManager", log)
    , m_catalogue(ManualUpdateCatalogue::standard())
    , m_userChartCell(makeMarinerObjectsCell())
{
    // Starts on a store in memory, so the manager works at once but keeps nothing beyond its
    // lifetime until setStoreDirectory succeeds. openStoreLocked expects its caller to hold
    // m_mutex.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string error;
    openStoreLocked(QString(), error);
}

ManualUpdateManagerStandIn::~ManualUpdateManagerStandIn()
{
    if (m_db != nullptr) {
        UserChartFile::closeDatabase(m_db);
    }
}

void ManualUpdateManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes)
{
    m_attachments.attach(scenes);
    // weak_from_this is empty unless a shared_ptr owns this object, so the manager has to be held
    // by one before scenes are attached.
    std::vector<std::weak_ptr<SdkScene>> drawing = ScenePictureSource::drawOn(scenes, weak_from_this());
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_drawingScenes = std::move(drawing);
    }
    redrawScenes();
}

// Collects the living scenes under the lock and calls them after it is released. A scene that
// answers picturesChanged by asking for its picture at once would end in pictureForScene, which
// locks the same mutex.
void ManualUpdateManagerStandIn::redrawScenes() const
{
    std::vector<std::shared_ptr<SdkScene>> scenes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& weak : m_drawingScenes) {
            if (auto scene = weak.lock()) {
                scenes.push_back(std::move(scene));
            }
        }
    }
    for (const auto& scene : scenes) {
        scene->picturesChanged();
    }
}

void ManualUpdateManagerStandIn::pictureForScene(const ISDKScene*, GeoPicture& out) const
{
    const bool userObjects = m_userObjectsVisible;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [id, entry] : m_objects) {
        const MU::MasterObject& o = entry.stored.object;
        const bool userChart = entry.stored.datasetName == kUserChartDataset;
        // Left out are hidden objects, user-chart objects while they are switched off, objects
        // with operation 1, which is the mark deleteManualUpdate leaves, and objects without
        // points. The last test also guards the reads of points[0] below.
        if (!o.visible || (userChart && !userObjects) || o.operation == 1 || o.geometry.points.empty()) {
            continue;
        }
        switch (o.geometry.type) {
        case 3: {
            GeoPicture::Polyline line;
            line.points = o.geometry.points;
            line.role = GeoPicture::Role::ManualUpdate;
            out.lines.push_back(std::move(line));
            break;
        }
        case 4: {
            GeoPicture::Area area;
            area.rings.push_back(o.geometry.points);
            area.role = GeoPicture::Role::ManualUpdate;
            out.areas.push_back(std::move(area));
            break;
        }
        case 18: {
            // A circle is stored as centre and radius and drawn as the same ring that muMeets
            // tests, so what is seen and what is picked agree.
            GeoPicture::Polyline ring;
            ring.points = muCircleRing(o.geometry.points[0], o.geometry.radius);
            ring.closed = true;
            ring.role = GeoPicture::Role::ManualUpdate;
            out.lines.push_back(std::move(ring));
            break;
        }
        default: {
            GeoPicture::Mark mark;
            mark.position = o.geometry.points[0];
            mark.shape = GeoPicture::Shape::Diamond;
            mark.role = GeoPicture::Role::ManualUpdate;
            mark.size = 12.0;
            // Type 100 shows the altitude of one of its points as text. With three points, index 2
            // picks the third, while -1 or 3 falls back to the first. A coordinate without
            // altitude holds NaN and is shown as 0.
            if (o.geometry.type == 100) {
                const int index = o.geometry.depthPointIndex;
                const QGeoCoordinate& depthPoint =
                    index >= 0 && size_t(index) < o.geometry.points.size() ? o.geometry.points[size_t(index)] : o.geometry.points[0];
                mark.text = std::isfinite(depthPoint.altitude()) ? QString::number(depthPoint.altitude()) : QString("0");
            }
            out.marks.push_back(std::move(mark));
            break;
        }
        }
    }
}

void ManualUpdateManagerStandIn::report(const std::string& line) const
{
    // A host shows them too: a store that fails, or a file it refuses, is the user's business.
    qWarning("chart engine stand-in: %s", line.c_str());
    m_log->record(line);
}

// Decides whether a call has to fail on purpose. It locks m_mutex itself, so callers run it before
// taking the lock. A failAlways entry is tested first and stays; a failNext entry is used up by
// the call it fails.
bool ManualUpdateManagerStandIn::consumeFailure(const std::string& operation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_failAlways.count(operation) != 0) {
        return true;
    }
    const auto it = m_failNext.find(operation);
    if (it == m_failNext.end()) {
        return false;
    }
    m_failNext.erase(it);
    return true;
}

void ManualUpdateManagerStandIn::failNext(const std::string& operation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failNext.insert(operation);
}

void ManualUpdateManagerStandIn::failAlways(const std::string& operation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failAlways.insert(operation);
}

void ManualUpdateManagerStandIn::setClock(std::function<uint64_t()> clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = std::move(clock);
}

// create, update and deleteManualUpdate call this with m_mutex held, so a clock given to setClock
// must not call back into a method that locks it. Without one, the time is the system clock in
// milliseconds since its epoch.
uint64_t ManualUpdateManagerStandIn::now() const
{
    if (m_clock) {
        return m_clock();
    }
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

void ManualUpdateManagerStandIn::setCellSource(std::function<std::vector<std::shared_ptr<IChartCell>>()> source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cellSource = std::move(source);
}

// The source is copied under the lock and run outside it, so it may take its time or call back
// into this manager. The first cell with the name wins; null also means that no source is set.
std::shared_ptr<IChartCell> ManualUpdateManagerStandIn::cellNamed(const QString& name) const
{
    std::function<std::vector<std::shared_ptr<IChartCell>>()> source;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        source = m_cellSource;
    }
    if (!source) {
        return nullptr;
    }
    for (const auto& cell : source()) {
        if (muCellName(cell) == name) {
            return cell;
        }
    }
    return nullptr;
}

// Opens the store at path, or one in memory for an empty path. Everything is checked and read
// through a local handle first, so on failure the store and objects in use stay as they were. On
// success the objects held so far are replaced by those of the file, not merged with them.
bool ManualUpdateManagerStandIn::openStoreLocked(const QString& path, std::string& error)
{
    sqlite3* db = nullptr;
    // Must be asked before opening, since SQLITE_OPEN_CREATE makes the file and it would then
    // exist in either case. An existing file is verified and read, a new one gets its schema.
    const bool existed = !path.isEmpty() && QFileInfo::exists(path);
    const QByteArray name = path.isEmpty() ? QByteArray(":memory:") : QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        UserChartFile::closeDatabase(db);
        return false;
    }
    UserChartFile::harden(db);
    // A lock held by another connection is waited for up to five seconds before a statement gives
    // up as busy.
    sqlite3_busy_timeout(db, 5000);
    std::vector<StoredManualUpdate> objects;
    if (existed) {
        if (!UserChartFile::verify(db, error) || !UserChartFile::readObjects(db, objects, error)) {
            UserChartFile::closeDatabase(db);
            return false;
        }
    } else if (!UserChartFile::createSchema(db, error)) {
        UserChartFile::closeDatabase(db);
        return false;
    }
    if (m_db != nullptr) {
        UserChartFile::closeDatabase(m_db);
    }
    m_db = db;
    m_storePath = path;
    m_objects.clear();
    m_lastFeatureId = 0;
    for (StoredManualUpdate& stored : objects) {
        const int32_t id = stored.object.featureId;
        // Numbering goes on above the highest id read: with ids 3 and 9 in the file, the next new
        // object gets 10.
        m_lastFeatureId = std::max(m_lastFeatureId, id);
        Entry entry;
        entry.stored = std::move(stored);
        // Manual updates get no cell here; list and pickObjects look it up by the stored cell name
        // when asked.
        if (entry.stored.datasetName == kUserChartDataset) {
            entry.cell = m_userChartCell;
        }
        m_objects[id] = std::move(entry);
    }
    return true;
}

bool ManualUpdateManagerStandIn::setStoreDirectory(const QString& directory)
{
    if (directory.isEmpty() || !QDir().mkpath(directory)) {
        report("ManualUpdateManager: no store directory " + directory.toStdString());
        return false;
    }
    const QString path = QDir(directory).filePath(kStoreFileName);
    std::string error;
    bool opened = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        opened = openStoreLocked(path, error);
        if (!opened && QFileInfo::exists(path)) {
            // Kept for a look, never read again; a fresh store begins.
            const QString bad = path + ".bad";
            QFile::remove(bad);
            // The rename frees the path, so the second try finds no file and creates an empty
            // store. An older .bad file is removed first because QFile::rename does not overwrite.
            QFile::rename(path, bad);
            std::string again;
            opened = openStoreLocked(path, again);
        }
    }
    // error still holds the reason of the first try, so a store that had to be replaced is
    // reported even though the call returns true.
    if (!error.empty()) {
        report("ManualUpdateManager: store " + path.toStdString() + ": " + error);
    }
    redrawScenes();
    return opened;
}

QString ManualUpdateManagerStandIn::storePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_storePath;
}

// Ids run upwards from 1, start again at 1 after the largest int32_t, and skip those in use: after
// 7, with 8 taken, comes 9. 0 is not given out, as update and erase take it to mean no object.
int32_t ManualUpdateManagerStandIn::nextFeatureIdLocked()
{
    do {
        m_lastFeatureId = m_lastFeatureId >= std::numeric_limits<int32_t>::max() ? 1 : m_lastFeatureId + 1;
    } while (m_objects.count(m_lastFeatureId) != 0);
    return m_lastFeatureId;
}

// Writes a group of changes as one transaction, erasures first, so all of them reach the store or
// none does. create and update put their copy into m_objects only after this returns true, which
// keeps memory and store the same.
bool ManualUpdateManagerStandIn::persistLocked(const std::vector<const Entry*>& written,
                                               const std::vector<QString>& erased, std::string& error)
{
    if (m_db == nullptr) {
        error = "no store";
        return false;
    }
    // IMMEDIATE takes the write lock at the start, so a conflict with another connection shows
    // here and not halfway through the writes.
    if (!UserChartFile::runKept(m_db, "BEGIN IMMEDIATE", error)) {
        return false;
    }
    bool ok = true;
    for (const QString& uid : erased) {
        // Once ok is false the remaining calls are skipped, so error keeps the text of the first
        // failure.
        ok = ok && UserChartFile::eraseObject(m_db, uid, error);
    }
    for (const Entry* entry : written) {
        ok = ok && UserChartFile::writeObject(m_db, entry->stored, error);
    }
    if (ok && UserChartFile::runKept(m_db, "COMMIT", error)) {
        return true;
    }
    // Also reached when COMMIT fails. A busy store leaves the transaction open then, and without
    // the rollback the next BEGIN would be refused.
    SqliteStatement::exec(m_db, "ROLLBACK");
    return false;
}

// Builds the whole Entry before locking: cell and dataset, class code, then the check by
// UserChartFile::fits. Only the id, the time and the write need the lock, and no id is used up by
// an object that fails a check.
bool ManualUpdateManagerStandIn::create(const MU::MasterObject& object, bool userChart, const char* operation)
{
    if (consumeFailure(operation)) {
        return false;
    }
    Entry entry;
    entry.stored.object = object;
    // The cell pointer lives in entry.cell. The stored record keeps the cell and dataset names
    // instead, from which the cell can be found again after a restart.
    entry.stored.object.cell.reset();
    if (userChart) {
        entry.cell = m_userChartCell;
        entry.stored.cellName = kUserChartDataset;
        entry.stored.datasetName = kUserChartDataset;
    } else {
        if (!object.cell) {
            report(std::string("ManualUpdateManager::") + operation + ": no cell");
            return false;
        }
        entry.cell = object.cell;
        entry.stored.cellName = muCellName(object.cell);
        entry.stored.datasetName = muDatasetName(object.cell);
        // Refused because an object filed under this dataset would from then on be treated as a
        // user-chart object.
        if (entry.stored.datasetName == kUserChartDataset) {
            report(std::string("ManualUpdateManager::") + operation + ": a user-chart cell");
            return false;
        }
    }
    MU::MasterObject& o = entry.stored.object;
    if (o.code == 0) {
        // A new object is known by its theme and class until it is stored.
        MU::MasterTemplateObject masterTemplate;
        if (!m_catalogue->templateOf(o.themeName, o.className, masterTemplate)) {
            report(std::string("ManualUpdateManager::") + operation + ": unknown class");
            return false;
        }
        // Keeps the low 32 bits of the 64-bit catalogue code: 0x100000005 would become 5.
        o.code = static_cast<uint32_t>(static_cast<uint64_t>(masterTemplate.code) & 0xFFFFFFFFu);
    }
    std::string error;
    if (!UserChartFile::fits(entry.stored, error)) {
        report(std::string("ManualUpdateManager::") + operation + ": " + error);
        return false;
    }
    // The uid, not the feature id, identifies an object across files: importUserChart matches by
    // it and erase removes by it.
    entry.stored.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!userChart) {
        // operation tells the state of a manual update: 0 created, 2 changed by update, 1 deleted.
        // User-chart objects keep what the caller set.
        o.operation = 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        o.featureId = nextFeatureIdLocked();
        o.operationTime = now();
        if (!persistLocked({&entry}, {}, error)) {
            // Steps the counter back so that the next create tries the same id again.
            m_lastFeatureId = o.featureId - 1;
        } else {
            m_objects[o.featureId] = std::move(entry);
            // Below, an empty error means success, so no text may remain once the object is
            // stored.
            error.clear();
        }
    }
    if (!error.empty()) {
        report(std::string("ManualUpdateManager::") + operation + ": " + error);
        return false;
    }
    redrawScenes();
    return true;
}

bool ManualUpdateManagerStandIn::update(const MU::MasterObject& object, bool userChart, const char* operation)
{
    if (consumeFailure(operation)) {
        return false;
    }
    std::string error;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_objects.find(object.featureId);
        // An object of the other kind is answered like an unknown id, so a manual-update call
        // cannot change a user-chart object, nor the reverse.
        if (object.featureId == 0 || it == m_objects.end()
            || (it->second.stored.datasetName == kUserChartDataset) != userChart) {
            error = "no such object";
        } else {
            Entry changed = it->second;
            const QString uid = changed.stored.uid;
            // The caller's record replaces the old one as a whole, visibility and points included.
            // To change one field, pass a complete object such as list returns. The uid is put
            // back because it has to stay the same for the object's lifetime in the store.
            changed.stored.object = object;
            changed.stored.object.cell.reset();
            changed.stored.uid = uid;
            // An update without a cell keeps the cell known so far.
            if (!userChart && object.cell) {
                changed.cell = object.cell;
                changed.stored.cellName = muCellName(object.cell);
            }
            if (!userChart) {
                changed.stored.object.operation = 2;
            }
            changed.stored.object.operationTime = now();
            if (UserChartFile::fits(changed.stored, error) && persistLocked({&changed}, {}, error)) {
                it->second = std::move(changed);
                error.clear();
            }
        }
    }
    if (!error.empty()) {
        report(std::string("ManualUpdateManager::") + operation + ": " + error);
        return false;
    }
    redrawScenes();
    return true;
}

// Objects marked as deleted are listed too, with operation 1, until they are purged. out is
// emptied first, so a forced failure leaves no old content in it.
bool ManualUpdateManagerStandIn::list(std::vector<MU::MasterObject>& out, bool userChart, const char* operation)
{
    out.clear();
    if (consumeFailure(operation)) {
        return false;
    }
    std::vector<std::pair<MU::MasterObject, QString>> found;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [id, entry] : m_objects) {
            if ((entry.stored.datasetName == kUserChartDataset) != userChart) {
                continue;
            }
            MU::MasterObject o = entry.stored.object;
            o.cell = entry.cell;
            found.emplace_back(std::move(o), entry.cell ? QString() : entry.stored.cellName);
        }
    }
    // Cells of objects read back from the file are found among the installed ones, unlocked.
    for (auto& [o, cellName] : found) {
        if (!o.cell) {
            // cellNamed locks m_mutex, so this has to wait until the block above has ended. The
            // cell found is not kept in m_objects; the next call looks again.
            o.cell = cellNamed(cellName);
        }
        out.push_back(std::move(o));
    }
    return true;
}

bool ManualUpdateManagerStandIn::createManualUpdate(const MU::MasterObject& object)
{
    return create(object, false, "createManualUpdate");
}

bool ManualUpdateManagerStandIn::updateManualUpdate(const MU::MasterObject& object)
{
    return update(object, false, "updateManualUpdate");
}

// Only marks the object: the entry stays in map and store with operation 1, drops out of the
// picture and can still be listed. purgeManualUpdate is what removes it for good.
bool ManualUpdateManagerStandIn::deleteManualUpdate(const MU::MasterObject& object)
{
    if (consumeFailure("deleteManualUpdate")) {
        return false;
    }
    std::string error;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_objects.find(object.featureId);
        if (object.featureId == 0 || it == m_objects.end() || it->second.stored.datasetName == kUserChartDataset) {
            error = "no such manual update";
        } else {
            Entry changed = it->second;
            changed.stored.object.operation = 1;
            changed.stored.object.operationTime = now();
            if (persistLocked({&changed}, {}, error)) {
                it->second = std::move(changed);
                error.clear();
            }
        }
    }
    if (!error.empty()) {
        report("ManualUpdateManager::deleteManualUpdate: " + error);
        return false;
    }
    redrawScenes();
    return true;
}

bool ManualUpdateManagerStandIn::purgeManualUpdate(const MU::MasterObject& object)
{
    return erase(object, false, "purgeManualUpdate");
}

// Removes the object from the store by its uid and then from the map. User-chart objects come here
// straight from deleteUserChartObject, without a stage of being marked as deleted.
bool ManualUpdateManagerStandIn::erase(const MU::MasterObject& object, bool userChart, const char* operation)
{
    if (consumeFailure(operation)) {
        return false;
    }
    std::string error;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_objects.find(object.featureId);
        if (object.featureId == 0 || it == m_objects.end()
            || (it->second.stored.datasetName == kUserChartDataset) != userChart) {
            error = userChart ? "no such user-chart object" : "no such manual update";
        } else if (persistLocked({}, {it->second.stored.uid}, error)) {
            m_objects.erase(it);
            error.clear();
        }
    }
    if (!error.empty()) {
        report(std::string("ManualUpdateManager::") + operation + ": " + error);
        return false;
    }
    redrawScenes();
    return true;
}

bool ManualUpdateManagerStandIn::getManualUpdates(std::vector<MU::MasterObject>& out)
{
    return list(out, false, "getManualUpdates");
}

// Works on both kinds. operation and operationTime stay as they are, so hiding an object does not
// count as an update.
bool ManualUpdateManagerStandIn::setObjectVisibility(const MU::MasterObject& object, bool visible)
{
    if (consumeFailure("setObjectVisibility")) {
        return false;
    }
    std::string error;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_objects.find(object.featureId);
        if (object.featureId == 0 || it == m_objects.end()) {
            error = "no such object";
        } else {
            Entry changed = it->second;
            changed.stored.object.visible = visible;
            if (persistLocked({&changed}, {}, error)) {
                it->second = std::move(changed);
                error.clear();
            }
        }
    }
    if (!error.empty()) {
        report("ManualUpdateManager::setObjectVisibility: " + error);
        return false;
    }
    redrawScenes();
    return true;
}

bool ManualUpdateManagerStandIn::createUserChartObject(const MU::MasterObject& object)
{
    return create(object, true, "createUserChartObject");
}

bool ManualUpdateManagerStandIn::updateUserChartObject(const MU::MasterObject& object)
{
    return update(object, true, "updateUserChartObject");
}

bool ManualUpdateManagerStandIn::deleteUserChartObject(const MU::MasterObject& object)
{
    return erase(object, true, "deleteUserChartObject");
}

bool ManualUpdateManagerStandIn::getUserChartObjects(std::vector<MU::MasterObject>& out)
{
    return list(out, true, "getUserChartObjects");
}

// Merges the objects of a file into the user chart: a uid already known there replaces that
// object, a new one is added, and objects the file does not name stay. Nothing changes unless the
// whole set is stored.
bool ManualUpdateManagerStandIn::importUserChart(const std::wstring& db3Path)
{
    const QString path = QString::fromStdWString(db3Path);
    if (consumeFailure("importUserChart")) {
        return false;
    }
    std::vector<StoredManualUpdate> imported;
    std::string error;
    if (!UserChartFile::importFile(path, imported, error)) {
        report("ManualUpdateManager::importUserChart: " + path.toStdString() + " refused: " + error);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The new state is built aside and takes the place of the old one only once written.
        std::map<int32_t, Entry> next = m_objects;
        std::map<QString, int32_t> byUid;
        std::set<int32_t> taken;
        for (const auto& [id, entry] : next) {
            byUid[entry.stored.uid] = id;
            taken.insert(id);
        }
        int32_t lastId = m_lastFeatureId;
        std::vector<int32_t> written;
        for (StoredManualUpdate& stored : imported) {
            Entry entry;
            entry.stored = std::move(stored);
            entry.stored.datasetName = kUserChartDataset;
            entry.stored.cellName = kUserChartDataset;
            entry.cell = m_userChartCell;
            int32_t id = 0;
            const auto known = byUid.find(entry.stored.uid);
            if (known != byUid.end()) {
                id = known->second;
            } else if (entry.stored.object.featureId > 0 && taken.count(entry.stored.object.featureId) == 0) {
                // A free id from the file is kept: with a last id of 7, an imported 12 stays 12
                // and lastId rises to 12. An imported 5 that is already in use would become 8
                // instead.
                id = entry.stored.object.featureId;
            } else {
                do {
                    lastId = lastId >= std::numeric_limits<int32_t>::max() ? 1 : lastId + 1;
                } while (taken.count(lastId) != 0);
                id = lastId;
            }
            if (known != byUid.end() && next[id].stored.datasetName != kUserChartDataset) {
                // The id of a manual update is no user-chart object's; this one comes new.
                do {
                    lastId = lastId >= std::numeric_limits<int32_t>::max() ? 1 : lastId + 1;
                } while (taken.count(lastId) != 0);
                id = lastId;
                // The uid is renewed too, because two objects must not share one: it is the key
                // for erasing and for matching later imports.
                entry.stored.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            }
            entry.stored.object.featureId = id;
            lastId = std::max(lastId, id);
            // Ids given earlier in this loop count as taken, so a later object of the same file
            // does not get them as a new number.
            taken.insert(id);
            byUid[entry.stored.uid] = id;
            next[id] = std::move(entry);
            written.push_back(id);
        }
        std::vector<const Entry*> entries;
        for (int32_t id : written) {
            entries.push_back(&next[id]);
        }
        if (persistLocked(entries, {}, error)) {
            m_objects.swap(next);
            m_lastFeatureId = lastId;
            error.clear();
        }
    }
    if (!error.empty()) {
        report("ManualUpdateManager::importUserChart: " + path.toStdString() + " not stored: " + error);
        return false;
    }
    redrawScenes();
    return true;
}

bool ManualUpdateManagerStandIn::exportUserChart(const std::wstring& targetPath)
{
    const QString path = QString::fromStdWString(targetPath);
    if (consumeFailure("exportUserChart")) {
        return false;
    }
    // The objects are copied under the lock and written after it is released, so slow file work
    // does not hold up other calls. Manual updates are left out.
    std::vector<StoredManualUpdate> objects;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [id, entry] : m_objects) {
            if (entry.stored.datasetName == kUserChartDataset) {
                objects.push_back(entry.stored);
            }
        }
    }
    std::string error;
    if (!UserChartFile::exportFile(path, objects, error)) {
        report("ManualUpdateManager::exportUserChart: " + path.toStdString() + " not written: " + error);
        return false;
    }
    return true;
}

// Switches only the drawing: listing and picking still find user-chart objects. The visible flag
// of each object stays as it is, and the setting is not written to the store.
void ManualUpdateManagerStandIn::setUserObjectsVisible(bool visible)
{
    m_userObjectsVisible = visible;
    m_log->record(std::string("ManualUpdateManager::setUserObjectsVisible(") + (visible ? "true" : "false") + ")");
    redrawScenes();
}

bool ManualUpdateManagerStandIn::pickObjects(IScene*, const QGeoCoordinate& c1, const QGeoCoordinate& c2,
                                             std::vector<MU::MasterObject>& out)
{
    out.clear();
    if (!c1.isValid() || !c2.isValid()) {
        return false;
    }
    // The corners may come in any order; min and max sort them into the lower and upper corner of
    // the box.
    const MuBox box(MuPoint(std::min(c1.longitude(), c2.longitude()), std::min(c1.latitude(), c2.latitude())),
                  MuPoint(std::max(c1.longitude(), c2.longitude()), std::max(c1.latitude(), c2.latitude())));
    std::vector<std::pair<MU::MasterObject, QString>> found;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [id, entry] : m_objects) {
            if (muMeets(entry.stored.object, box)) {
                MU::MasterObject o = entry.stored.object;
                o.cell = entry.cell;
                found.emplace_back(std::move(o), entry.cell ? QString() : entry.stored.cellName);
            }
        }
    }
    for (auto& [o, cellName] : found) {
        if (!o.cell) {
            o.cell = cellNamed(cellName);
        }
        out.push_back(std::move(o));
    }
    // False stands for nothing found as well as for an invalid corner.
    return !out.empty();
}

// Takes objects as given, without the class lookup, the fits check or the new operation and time
// that create applies. A positive id that is free is kept, and others get the next free number.
void ManualUpdateManagerStandIn::seedObjects(const std::vector<MU::MasterObject>& objects)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<const Entry*> written;
        for (const MU::MasterObject& object : objects) {
            Entry entry;
            entry.cell = object.cell;
            entry.stored.object = object;
            entry.stored.object.cell.reset();
            entry.stored.cellName = muCellName(object.cell);
            entry.stored.datasetName = muDatasetName(object.cell);
            entry.stored.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            int32_t id = object.featureId;
            if (id <= 0 || m_objects.count(id) != 0) {
                id = nextFeatureIdLocked();
            }
            m_lastFeatureId = std::max(m_lastFeatureId, id);
            entry.stored.object.featureId = id;
            m_objects[id] = std::move(entry);
            // Elements of a std::map do not move when others are inserted, so these pointers hold
            // until persistLocked has used them.
            written.push_back(&m_objects[id]);
        }
        std::string error;
        persistLocked(written, {}, error);
    }
    redrawScenes();
}

bool ManualUpdateManagerStandIn::getCellsInArea(const QGeoCoordinate& topRight, const QGeoCoordinate& bottomLeft,
                                                std::vector<std::shared_ptr<IChartCell>>& out)
{
    out.clear();
    if (consumeFailure("getCellsInArea") || !topRight.isValid() || !bottomLeft.isValid()) {
        return false;
    }
    std::function<std::vector<std::shared_ptr<IChartCell>>()> source;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        source = m_cellSource;
    }
    if (!source) {
        return false;
    }
    const double south = std::min(topRight.latitude(), bottomLeft.latitude());
    const double north = std::max(topRight.latitude(), bottomLeft.latitude());
    const double west = std::min(topRight.longitude(), bottomLeft.longitude());
    const double east = std::max(topRight.longitude(), bottomLeft.longitude());
    for (const auto& cell : source()) {
        // Attributes 41 to 44 are read as the south, west, north and east bounds. A cell lacking
        // one of them cannot be placed and is skipped, as is a user-chart cell.
        QVariant s, w, n, e;
        if (!cell || !cell->getAttribute(41, s) || !cell->getAttribute(42, w) || !cell->getAttribute(43, n)
            || !cell->getAttribute(44, e) || muDatasetName(cell) == kUserChartDataset) {
            continue;
        }
        // Two ranges overlap when each starts no later than the other ends. Touching edges count:
        // a cell from 50 to 52 meets an area from 52 to 55.
        if (s.toDouble() <= north && n.toDouble() >= south && w.toDouble() <= east && e.toDouble() >= west) {
            out.push_back(cell);
        }
    }
    return true;
}

bool ManualUpdateManagerStandIn::getDictionary(std::map<std::wstring, std::vector<std::wstring>>& themesToClasses)
{
    themesToClasses.clear();
    {
        std::unique_lock<std::mutex> lock(m_holdMutex);
        // Calls are numbered from 0 in order of arrival, counted anew by holdDictionary. With two
        // calls held, releaseDictionaryCall(1) lets the second return before the first.
        const int arrival = m_dictionaryArrivals++;
        if (m_holdDictionary) {
            ++m_dictionaryWaiting;
            m_holdChanged.notify_all();
            // wait gives up m_holdMutex while it sleeps, so further calls can arrive and the
            // release methods can run. m_mutex is not held here, so work on the objects goes on.
            m_holdChanged.wait(lock, [&] { return !m_holdDictionary || m_releasedCalls.count(arrival) != 0; });
            --m_dictionaryWaiting;
        }
    }
    // Tested after the hold, so a failure set while a call is waiting still hits it.
    if (consumeFailure("getDictionary")) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // A dictionary given to setDictionary replaces only this answer; the templates still come from
    // m_catalogue.
    themesToClasses = m_dictionary ? *m_dictionary : m_catalogue->dictionary();
    return true;
}

void ManualUpdateManagerStandIn::setDictionary(std::optional<std::map<std::wstring, std::vector<std::wstring>>> dictionary)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dictionary = std::move(dictionary);
}

void ManualUpdateManagerStandIn::holdDictionary()
{
    std::lock_guard<std::mutex> lock(m_holdMutex);
    m_holdDictionary = true;
    m_dictionaryArrivals = 0;
    // Without this, a number released in an earlier round would let the new call of that number
    // pass.
    m_releasedCalls.clear();
}

void ManualUpdateManagerStandIn::releaseDictionaryCall(int arrival)
{
    std::lock_guard<std::mutex> lock(m_holdMutex);
    // A number may be released before its call arrives; the wait tests its condition first, so
    // that call does not sleep.
    m_releasedCalls.insert(arrival);
    m_holdChanged.notify_all();
}

void ManualUpdateManagerStandIn::releaseDictionary()
{
    std::lock_guard<std::mutex> lock(m_holdMutex);
    m_holdDictionary = false;
    m_holdChanged.notify_all();
}

// Waits until at least that many dictionary calls are held, and returns false if the time runs out
// first. The notify in getDictionary, sent after the count is raised, is what wakes it.
bool ManualUpdateManagerStandIn::waitForDictionaryWaiting(int calls, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_holdMutex);
    return m_holdChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_dictionaryWaiting >= calls; });
}

bool ManualUpdateManagerStandIn::getObjectTemplate(const std::wstring& theme, const std::wstring& className,
                                                   MU::MasterTemplateObject& out)
{
    if (consumeFailure("getObjectTemplate")) {
        return false;
    }
    return m_catalogue->templateOf(theme, className, out);
}

bool ManualUpdateManagerStandIn::getObjectTemplateFor(int64_t classCode, MU::MasterTemplateObject& out)
{
    if (consumeFailure("getObjectTemplateFor")) {
        return false;
    }
    return m_catalogue->templateFor(classCode, out);
}

// The map is ordered by feature id, so the order of the lines does not depend on the order in
// which objects were created or changed.
QByteArray ManualUpdateManagerStandIn::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QByteArray out;
    for (const auto& [id, entry] : m_objects) {
        out += UserChartFile::describe(entry.stored);
        out += '\n';
    }
    return out;
}

} // namespace platform
