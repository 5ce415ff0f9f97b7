#include "PointsOfInterestsModelStandIn.h"

PointsOfInterestsModelStandIn::PointsOfInterestsModelStandIn(QObject* parent)
    : QObject(parent)
{
}

void PointsOfInterestsModelStandIn::addPOI(const QGeoCoordinate& position) { m_points.append(position); }

PointsOfInterestsModelStandIn* createPointsOfInterestsModel(QObject* parent)
{
    return new (std::nothrow) PointsOfInterestsModelStandIn(parent);
}
