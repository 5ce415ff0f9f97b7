#pragma once

#include <QObject>
#include <QVector>

#include "ais_messages/IPointsOfInterestsModel.h"

// The points-of-interest model of another module, reduced to the points it was given, in order.
class PointsOfInterestsModelStandIn : public QObject, public IPointsOfInterestsModel {
    Q_OBJECT
public:
    explicit PointsOfInterestsModelStandIn(QObject* parent = nullptr);

    void addPOI(const QGeoCoordinate& position) override;

    const QVector<QGeoCoordinate>& points() const { return m_points; }

private:
    QVector<QGeoCoordinate> m_points;
};

// The factory the GUI root calls when the model's module is linked.
PointsOfInterestsModelStandIn* createPointsOfInterestsModel(QObject* parent);
