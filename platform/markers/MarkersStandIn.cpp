/*
 * Keeps a list of markers in memory and mirrors it as a JSON array in one file, read once at
 * construction. Each change is made on a copy, written to the file and only then moved into the
 * live list, so a failed write leaves the memory as it was. One mutex guards the list, the call
 * counters and the armed failure, and the file is rewritten whole every time.
 */
#include "markers/MarkersStandIn.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

#include "utils/WholeFile.h"

namespace platform {

namespace {

using velmora::ecs::utils::WholeFile;

QJsonObject toJson(const Marker& marker)
{
    return QJsonObject{{"index", marker.index},
                       {"latitude", marker.position.latitude()},
                       {"longitude", marker.position.longitude()},
                       {"distance", marker.distance},
                       {"bearing", marker.bearing},
                       {"reverseBearing", marker.reverseBearing}};
}

bool fromJson(const QJsonValue& value, Marker& marker)
{
    const QJsonObject object = value.toObject();
    // Without these three there is no marker. An entry that is not an object reads as an empty one
    // and fails here too, while a missing distance or bearing is accepted and becomes 0.
    if (!object.value("index").isDouble() || !object.value("latitude").isDouble() ||
        !object.value("longitude").isDouble()) {
        return false;
    }
    marker.index = object.value("index").toInt();
    marker.position = QGeoCoordinate(object.value("latitude").toDouble(), object.value("longitude").toDouble());
    marker.distance = object.value("distance").toDouble();
    marker.bearing = object.value("bearing").toDouble();
    marker.reverseBearing = object.value("reverseBearing").toDouble();
    return true;
}

// The iterator belongs to the vector passed in, so a caller that erases or assigns through it must
// search its own copy, not m_markers.
std::vector<Marker>::iterator findIndex(std::vector<Marker>& markers, int index)
{
    return std::find_if(markers.begin(), markers.end(), [index](const Marker& m) { return m.index == index; });
}

} // namespace

MarkersStandIn::MarkersStandIn(const QString& directory) : m_path(directory + QLatin1Char('/') + kFileName)
{
    // No lock is needed here: no other thread can hold the object before its constructor ends.
    load();
}

InterfaceInfo MarkersStandIn::interfaceInfo() const
{
    return {"markers", "a3adfade-1adb-11ec-9631-af5a9cdf684m", "IMarkers", "v0.0.1", "Markers stand-in", {}};
}

void MarkersStandIn::acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>)
{
}

void MarkersStandIn::interfaceIsRegistered(std::string)
{
}

void MarkersStandIn::allInterfacesIsRegistered()
{
}

std::shared_ptr<IMarkersDatabase> MarkersStandIn::getMarkersDatabase()
{
    // Gives null when no shared_ptr owns the object, where shared_from_this would throw.
    return weak_from_this().lock();
}

void MarkersStandIn::load()
{
    QByteArray bytes;
    QString error;
    if (WholeFile::read(m_path, bytes, error) != WholeFile::ReadResult::Read) {
        // With no file yet, or one that could not be read, the list starts empty and no warning is
        // logged.
        return;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        // A file that cannot be read is kept aside rather than overwritten by the next change.
        QString badPath;
        WholeFile::moveAside(m_path, badPath, error);
        qWarning("markers file %s cannot be parsed: %s", qPrintable(m_path), qPrintable(parseError.errorString()));
        return;
    }
    for (const QJsonValue& value : document.array()) {
        Marker marker;
        // Bad entries are skipped one by one, and the first of several equal indexes wins: 1, 2, 1
        // loads as two markers.
        if (fromJson(value, marker) && findIndex(m_markers, marker.index) == m_markers.end()) {
            m_markers.push_back(marker);
        }
    }
}

bool MarkersStandIn::save(const std::vector<Marker>& markers)
{
    QJsonArray array;
    for (const Marker& marker : markers) {
        array.append(toJson(marker));
    }
    // The directory is created at the first save, so merely constructing the object does not
    // create it.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QString error;
    if (WholeFile::write(m_path, QJsonDocument(array).toJson(QJsonDocument::Indented), error) !=
        WholeFile::WriteResult::Written) {
        qWarning("markers file %s not written: %s", qPrintable(m_path), qPrintable(error));
        return false;
    }
    return true;
}

bool MarkersStandIn::takeFailure(Operation operation)
{
    // Counted before the outcome is known, so forced failures and refused calls show up in calls()
    // as well. An armed failure waits for its own operation: one set for Delete survives an
    // Insert.
    ++m_calls[static_cast<int>(operation)];
    if (m_failNext && *m_failNext == operation) {
        m_failNext.reset();
        return true;
    }
    return false;
}

bool MarkersStandIn::getAllMarkers(std::vector<Marker>& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (takeFailure(Operation::GetAll)) {
        return false;
    }
    out = m_markers;
    return true;
}

bool MarkersStandIn::insertMarker(const Marker& marker)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // takeFailure must stay first, since a check that short-circuits ahead of it would leave the
    // call uncounted and the failure armed.
    if (takeFailure(Operation::Insert) || findIndex(m_markers, marker.index) != m_markers.end() ||
        !marker.position.isValid()) {
        return false;
    }
    std::vector<Marker> changed = m_markers;
    changed.push_back(marker);
    if (!save(changed)) {
        return false;
    }
    m_markers = std::move(changed);
    return true;
}

bool MarkersStandIn::deleteMarker(int index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (takeFailure(Operation::Delete)) {
        return false;
    }
    std::vector<Marker> changed = m_markers;
    auto found = findIndex(changed, index);
    if (found == changed.end()) {
        // An unknown index answers false with the file untouched.
        return false;
    }
    changed.erase(found);
    if (!save(changed)) {
        return false;
    }
    m_markers = std::move(changed);
    return true;
}

bool MarkersStandIn::updateMarker(const Marker& marker)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (takeFailure(Operation::Update) || !marker.position.isValid()) {
        return false;
    }
    std::vector<Marker> changed = m_markers;
    auto found = findIndex(changed, marker.index);
    if (found == changed.end()) {
        return false;
    }
    *found = marker;
    if (!save(changed)) {
        return false;
    }
    m_markers = std::move(changed);
    return true;
}

void MarkersStandIn::failNext(Operation operation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // There is a single slot, so arming a second operation replaces the first.
    m_failNext = operation;
}

// Replaces the whole list and counts no call, nor does it use up an armed failure. Positions and
// repeated indexes are not checked, so the caller must pass distinct indexes for the list to come
// back unchanged after a reload.
bool MarkersStandIn::seed(const std::vector<Marker>& markers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!save(markers)) {
        return false;
    }
    m_markers = markers;
    return true;
}

int MarkersStandIn::calls(Operation operation) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls[static_cast<int>(operation)];
}

} // namespace platform
