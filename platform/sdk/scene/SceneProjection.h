#pragma once

#include <QGeoCoordinate>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace platform {

// Spherical Mercator view of one scene: scale denominator (true at the centre's latitude),
// rotation, centre, item size and the item's place in its window. A value class: the scene
// holds one under its lock and hands copies to the renderer.
//
// Geographic points are QPointF(longitude, latitude). The plane is screen pixels with x to the
// right, y up and the origin at the scene centre, rotated with the view.
class SceneProjection {
public:
    static constexpr double kEarthRadius = 6378137.0;
    // Beyond this latitude the Mercator plane is not used.
    static constexpr double kMaxLatitude = 85.0511287798;

    void setItemSize(const QSizeF& size) { m_size = size; }
    QSizeF itemSize() const { return m_size; }
    void setItemOffset(const QPointF& offset) { m_offset = offset; }
    QPointF itemOffset() const { return m_offset; }
    void setCentre(double latitude, double longitude);
    double centreLatitude() const { return m_centreLat; }
    double centreLongitude() const { return m_centreLon; }
    void setScale(double denominator) { m_scale = denominator; }
    double scale() const { return m_scale; }
    void setRotation(double degrees) { m_rotation = degrees; }
    double rotation() const { return m_rotation; }
    void setDotsPerMetre(double dpm) { m_dotsPerMetre = dpm; }
    double dotsPerMetre() const { return m_dotsPerMetre; }

    bool hasSize() const { return m_size.width() > 0.0 && m_size.height() > 0.0; }
    // Mercator metres per screen pixel.
    double mercatorMetresPerPixel() const;
    double pixelsPerNauticalMile() const;

    bool geoToPlane(const QPointF& lonLat, QPointF& plane) const;
    bool planeToGeo(const QPointF& plane, QPointF& lonLat) const;
    QPointF planeToItem(const QPointF& plane) const;
    QPointF itemToPlane(const QPointF& item) const;
    QPointF windowToPlane(const QPointF& window) const;
    bool geoToItem(const QPointF& lonLat, QPointF& item) const;
    bool itemToGeo(const QPointF& item, QPointF& lonLat) const;

    // The engine's conversion kinds (sdk_codes::ConversionKind); false without a size or for
    // input outside the projection.
    bool convert(int kind, const QPointF& in, QPointF& out) const;

    // The geographic box that holds the whole item (longitude may pass +-180 unnormalised).
    QRectF geoBounds() const;

    // The north-up view around this one that holds the whole item at any rotation: same centre
    // and scale, wider than the item's diagonal by whole pixels on each side (`margin`), so that
    // a picture of it lies on the item's pixel grid when not turned.
    SceneProjection northUpCover(QPoint& margin) const;

    // Moves the centre so that geographic point lonLat lies at item pixel `item`.
    bool placeGeoAtItem(const QPointF& lonLat, const QPointF& item);

private:
    QSizeF m_size;
    QPointF m_offset;
    double m_centreLat = 0.0;
    double m_centreLon = 0.0;
    double m_scale = 50000.0;
    double m_rotation = 0.0;
    double m_dotsPerMetre = 96.0 / 0.0254;
};

} // namespace platform
