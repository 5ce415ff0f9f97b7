/*
 * Holds the alarms last given to it and turns them into triangles on the picture and into pickable
 * objects. setAlerts() replaces the whole list under the mutex; drawLocked() and collectLocked()
 * read it without locking, so their caller must hold the mutex. Both leave out alarms without a
 * usable position, while alerts() returns the full list.
 */
#include "AlertsLayerStandIn.h"

#include <algorithm>
#include <cstring>

#include "LayerObjects.h"
#include "sdk/Codes.h"

namespace platform {

AlertsLayerStandIn::AlertsLayerStandIn(int id)
    : LayerStandIn(id)
{
}

bool AlertsLayerStandIn::setAlerts(const std::vector<LogRecordAlarm>& alarms)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_alarms = alarms;
        record("setAlerts(" + std::to_string(alarms.size()) + ")");
    }
    // Called with the mutex released, so that code it reaches can call alerts() without a
    // deadlock.
    notifyChanged();
    return true;
}

std::vector<LogRecordAlarm> AlertsLayerStandIn::alerts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_alarms;
}

int AlertsLayerStandIn::objectCode(const LogRecordAlarm& alarm)
{
    // Priority: emergency, alarm, warning, caution; state: the logbook's state letters in order.
    static const char priorities[] = "EAWC";
    static const char states[] = "NOAUSV";
    auto digit = [](char c, const char* letters) {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        // A letter gives its place counted from 1, so 'W' as priority is 3; an unknown one gives
        // 0. The test of `c` is needed because std::strchr() would find the terminating zero.
        const char* found = c ? std::strchr(letters, c) : nullptr;
        return found ? static_cast<int>(found - letters) + 1 : 0;
    };
    const int code = sdk_codes::CodeLogbookAlarmFirst + digit(alarm.priority, priorities) * 10 + digit(alarm.state, states);
    return std::clamp(code, static_cast<int>(sdk_codes::CodeLogbookAlarmFirst), static_cast<int>(sdk_codes::CodeLogbookAlarmLast));
}

bool AlertsLayerStandIn::hasPosition(const LogRecordAlarm& alarm)
{
    // -999.0 in either field stands for no position; isValid() also turns down latitudes beyond 90
    // and longitudes beyond 180 degrees.
    return alarm.lat != -999.0 && alarm.lon != -999.0 && QGeoCoordinate(alarm.lat, alarm.lon).isValid();
}

void AlertsLayerStandIn::drawLocked(GeoPicture& picture) const
{
    for (const auto& alarm : m_alarms) {
        if (hasPosition(alarm)) {
            picture.marks.push_back({QGeoCoordinate(alarm.lat, alarm.lon), GeoPicture::Shape::Triangle,
                                     GeoPicture::Role::Alert, 12.0, {}});
        }
    }
}

void AlertsLayerStandIn::collectLocked(const QRectF& rect, std::vector<std::shared_ptr<IChartObject>>& out) const
{
    for (size_t row = 0; row < m_alarms.size(); ++row) {
        const auto& alarm = m_alarms[row];
        // The rectangle has longitude as x and latitude as y.
        if (hasPosition(alarm) && rect.contains(alarm.lon, alarm.lat)) {
            // The row counts all alarms, also those without a position, so it is an index into
            // what alerts() returns.
            out.push_back(layerObject(objectIdentity(row), sdk_codes::GroupModule, objectCode(alarm),
                                      {{sdk_codes::AttrRowList, rowList(static_cast<qlonglong>(row))}},
                                      {QGeoCoordinate(alarm.lat, alarm.lon)}));
        }
    }
}

} // namespace platform
