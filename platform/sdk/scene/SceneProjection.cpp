#include "SceneProjection.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

double mercatorY(double latitude)
{
    return SceneProjection::kEarthRadius * std::log(std::tan(kPi / 4.0 + latitude * kDeg / 2.0));
}

double latitudeOf(double mercatorY)
{
    return (2.0 * std::atan(std::exp(mercatorY / SceneProjection::kEarthRadius)) - kPi / 2.0) / kDeg;
}

// -180 <= d < 180
double wrapDegrees(double d)
{
    double r = std::fmod(d + 180.0, 360.0);
    if (r < 0.0) {
        r += 360.0;
    }
    return r - 180.0;
}

bool finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

} // namespace

void SceneProjection::setCentre(double latitude, double longitude)
{
    m_centreLat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
    m_centreLon = wrapDegrees(longitude);
}

double SceneProjection::mercatorMetresPerPixel() const
{
    // The scale is true at the centre's latitude, where one Mercator metre is cos(lat) metres.
    return m_scale / (m_dotsPerMetre * std::cos(m_centreLat * kDeg));
}

double SceneProjection::pixelsPerNauticalMile() const { return 1852.0 * m_dotsPerMetre / m_scale; }

bool SceneProjection::geoToPlane(const QPointF& lonLat, QPointF& plane) const
{
    if (!finite(lonLat) || std::abs(lonLat.y()) >= 90.0) {
        return false;
    }
    const double latitude = std::clamp(lonLat.y(), -kMaxLatitude, kMaxLatitude);
    const double mpp = mercatorMetresPerPixel();
    const double dx = kEarthRadius * wrapDegrees(lonLat.x() - m_centreLon) * kDeg / mpp;
    const double dy = (mercatorY(latitude) - mercatorY(m_centreLat)) / mpp;
    // The view turns by -rotation: with rotation -h, bearing h points up.
    const double a = -m_rotation * kDeg;
    plane = QPointF(dx * std::cos(a) - dy * std::sin(a), dx * std::sin(a) + dy * std::cos(a));
    return finite(plane);
}

bool SceneProjection::planeToGeo(const QPointF& plane, QPointF& lonLat) const
{
    if (!finite(plane)) {
        return false;
    }
    const double a = m_rotation * kDeg;
    const double dx = plane.x() * std::cos(a) - plane.y() * std::sin(a);
    const double dy = plane.x() * std::sin(a) + plane.y() * std::cos(a);
    const double mpp = mercatorMetresPerPixel();
    const double longitude = wrapDegrees(m_centreLon + dx * mpp / kEarthRadius / kDeg);
    const double latitude = latitudeOf(mercatorY(m_centreLat) + dy * mpp);
    lonLat = QPointF(longitude, latitude);
    return finite(lonLat);
}

QPointF SceneProjection::planeToItem(const QPointF& plane) const
{
    return QPointF(m_size.width() / 2.0 + plane.x(), m_size.height() / 2.0 - plane.y());
}

QPointF SceneProjection::itemToPlane(const QPointF& item) const
{
    return QPointF(item.x() - m_size.width() / 2.0, m_size.height() / 2.0 - item.y());
}

QPointF SceneProjection::windowToPlane(const QPointF& window) const { return itemToPlane(window - m_offset); }

bool SceneProjection::geoToItem(const QPointF& lonLat, QPointF& item) const
{
    QPointF plane;
    if (!geoToPlane(lonLat, plane)) {
        return false;
    }
    item = planeToItem(plane);
    return true;
}

bool SceneProjection::itemToGeo(const QPointF& item, QPointF& lonLat) const
{
    return finite(item) && planeToGeo(itemToPlane(item), lonLat);
}

bool SceneProjection::convert(int kind, const QPointF& in, QPointF& out) const
{
    if (!hasSize() || !finite(in)) {
        return false;
    }
    switch (kind) {
    case 2:
        out = windowToPlane(in);
        return true;
    case 3:
        out = planeToItem(in);
        return true;
    case 4:
        return itemToGeo(in, out);
    case 5:
        return geoToItem(in, out);
    case 6:
    case 8:
        return planeToGeo(in, out);
    case 7:
    case 9:
        return geoToPlane(in, out);
    default:
        return false;
    }
}

QRectF SceneProjection::geoBounds() const
{
    if (!hasSize()) {
        return {};
    }
    const QPointF corners[] = {{0, 0}, {m_size.width(), 0}, {0, m_size.height()}, {m_size.width(), m_size.height()}};
    double west = 1e9, east = -1e9, south = 1e9, north = -1e9;
    for (const auto& corner : corners) {
        const QPointF plane = itemToPlane(corner);
        // Unwrapped longitude so that a view across the antimeridian stays one box.
        const double a = m_rotation * kDeg;
        const double dx = plane.x() * std::cos(a) - plane.y() * std::sin(a);
        const double dy = plane.x() * std::sin(a) + plane.y() * std::cos(a);
        const double mpp = mercatorMetresPerPixel();
        const double lon = m_centreLon + dx * mpp / kEarthRadius / kDeg;
        const double lat = latitudeOf(mercatorY(m_centreLat) + dy * mpp);
        west = std::min(west, lon);
        east = std::max(east, lon);
        south = std::min(south, lat);
        north = std::max(north, lat);
    }
    return QRectF(QPointF(west, south), QPointF(east, north));
}

SceneProjection SceneProjection::northUpCover(QPoint& margin) const
{
    const double diagonal = std::hypot(m_size.width(), m_size.height());
    // One pixel more than the diagonal asks, so that smoothing at the picture's edge stays outside.
    margin = QPoint(static_cast<int>(std::ceil(std::max(0.0, diagonal - m_size.width()) / 2.0)) + 1,
                    static_cast<int>(std::ceil(std::max(0.0, diagonal - m_size.height()) / 2.0)) + 1);
    SceneProjection cover = *this;
    cover.m_rotation = 0.0;
    cover.m_size = QSizeF(m_size.width() + 2 * margin.x(), m_size.height() + 2 * margin.y());
    cover.m_offset = m_offset - QPointF(margin);
    return cover;
}

bool SceneProjection::placeGeoAtItem(const QPointF& lonLat, const QPointF& item)
{
    if (!hasSize() || !finite(lonLat) || !finite(item)) {
        return false;
    }
    // The metres per pixel depend on the centre's latitude: a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        const QPointF plane = itemToPlane(item);
        const double a = m_rotation * kDeg;
        const double dx = plane.x() * std::cos(a) - plane.y() * std::sin(a);
        const double dy = plane.x() * std::sin(a) + plane.y() * std::cos(a);
        const double mpp = mercatorMetresPerPixel();
        const double lat = std::clamp(lonLat.y(), -kMaxLatitude, kMaxLatitude);
        const double centreLon = lonLat.x() - dx * mpp / kEarthRadius / kDeg;
        const double centreLat = latitudeOf(mercatorY(lat) - dy * mpp);
        if (!std::isfinite(centreLon) || !std::isfinite(centreLat)) {
            return false;
        }
        setCentre(centreLat, centreLon);
    }
    return true;
}

} // namespace platform
