/*
 * Turns logbook records into a list of valid positions, then draws that list as a track and offers
 * its points for picking. Filtering happens once, in setTrack(), so drawing and picking can rely
 * on valid points. The new track is stored and recorded under m_mutex, and the notification
 * follows after the lock is released.
 */
#include "LogbookTrackLayerStandIn.h"

#include "LayerObjects.h"
#include "sdk/Codes.h"

namespace platform {

LogbookTrackLayerStandIn::LogbookTrackLayerStandIn(int id)
    : LayerStandIn(id)
{
}

bool LogbookTrackLayerStandIn::setTrack(const std::vector<LogRecordTrack>& records, bool timeMarks)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_points.clear();
        for (const auto& record : records) {
            // Tests that both values are present before reading them. Records without a usable
            // position are left out, so later points move up in m_points.
            if (record.lat && record.lon) {
                const QGeoCoordinate c(*record.lat, *record.lon);
                if (c.isValid()) {
                    m_points.push_back(c);
                }
            }
        }
        m_timeMarks = timeMarks;
        // The count is that of the records passed in, not of the points kept: five records with
        // two lacking a position record 5, while points() returns three.
        record("setTrack(" + std::to_string(records.size()) + "," + (timeMarks ? "true" : "false") + ")");
    }
    notifyChanged();
    return true;
}

std::vector<QGeoCoordinate> LogbookTrackLayerStandIn::points() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_points;
}

bool LogbookTrackLayerStandIn::timeMarks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timeMarks;
}

void LogbookTrackLayerStandIn::drawLocked(GeoPicture& picture) const
{
    // A single point gets its mark below but no line.
    if (m_points.size() >= 2) {
        picture.lines.push_back({m_points, GeoPicture::Role::Track, 2.0, false, false});
    }
    for (const auto& point : m_points) {
        picture.marks.push_back({point, GeoPicture::Shape::Circle, GeoPicture::Role::Track, 4.0, {}});
    }
}

void LogbookTrackLayerStandIn::collectLocked(const QRectF& rect, std::vector<std::shared_ptr<IChartObject>>& out) const
{
    for (size_t i = 0; i < m_points.size(); ++i) {
        if (rect.contains(m_points[i].longitude(), m_points[i].latitude())) {
            // i is the place in the filtered list, so it can be lower than the record's place in
            // the logbook.
            out.push_back(layerObject(objectIdentity(i), sdk_codes::GroupLogbook, sdk_codes::CodeLogbookTrackPoint,
                                      {{sdk_codes::AttrRowList, rowList(static_cast<qlonglong>(i))}}, {m_points[i]}));
        }
    }
}

} // namespace platform
