/*
 * Keeps a list of user markers and a hovered position, draws both, and offers the markers for
 * picking. A marker's own index, not its place in the list, is what moveMarker() matches, what the
 * label shows and what a picked object carries. Setters change and record under m_mutex and notify
 * after releasing it.
 */
#include "MarkersLayerStandIn.h"

#include "LayerObjects.h"
#include "sdk/Codes.h"

namespace platform {

MarkersLayerStandIn::MarkersLayerStandIn(int id)
    : LayerStandIn(id)
{
}

void MarkersLayerStandIn::setMarkers(const QGeoCoordinate& ownShip, const std::vector<Marker>& markers)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ownShip = ownShip;
        // Replaces the whole list; the hovered position is kept.
        m_markers = markers;
        record("setMarkers(" + std::to_string(markers.size()) + ")");
    }
    notifyChanged();
}

void MarkersLayerStandIn::setHoveredMarker(const QGeoCoordinate& position)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hovered = position;
        record(std::string("setHoveredMarker(") + (position.isValid() ? "valid" : "invalid") + ")");
    }
    notifyChanged();
}

void MarkersLayerStandIn::moveMarker(const QGeoCoordinate& position, int index)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& marker : m_markers) {
            // With markers of index 7 and 9, index 9 moves the second. Every marker with that
            // index moves; if none has it, the list stays as it was but the call is still
            // recorded.
            if (marker.index == index) {
                marker.position = position;
            }
        }
        record("moveMarker(" + std::to_string(index) + ")");
    }
    notifyChanged();
}

std::vector<Marker> MarkersLayerStandIn::markers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_markers;
}

QGeoCoordinate MarkersLayerStandIn::hovered() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hovered;
}

void MarkersLayerStandIn::drawLocked(GeoPicture& picture) const
{
    for (const auto& marker : m_markers) {
        picture.marks.push_back({marker.position, GeoPicture::Shape::Flag, GeoPicture::Role::Marker, 12.0,
                                 QString::number(marker.index)});
    }
    // An invalid hovered position means no highlight, so passing one to setHoveredMarker() removes
    // the ring.
    if (m_hovered.isValid()) {
        picture.marks.push_back({m_hovered, GeoPicture::Shape::Circle, GeoPicture::Role::Highlight, 18.0, {}});
    }
}

void MarkersLayerStandIn::collectLocked(const QRectF& rect, std::vector<std::shared_ptr<IChartObject>>& out) const
{
    for (size_t i = 0; i < m_markers.size(); ++i) {
        const auto& marker = m_markers[i];
        if (marker.position.isValid() && rect.contains(marker.position.longitude(), marker.position.latitude())) {
            // The identity comes from the list place i, while the attribute holds marker.index.
            out.push_back(layerObject(objectIdentity(i), sdk_codes::GroupModule, sdk_codes::CodeUserMarker,
                                      {{sdk_codes::AttrMarkerIndex, marker.index}}, {marker.position}));
        }
    }
}

} // namespace platform
