#pragma once

#include <QGeoCoordinate>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class IChartObject;

namespace velmora::ecs::gui {

// One chart object behind the navigational-hazard alert, as the alert table's hazard page
// lists it. A value type.
class AlertHazard {
    Q_GADGET
    Q_PROPERTY(QString className MEMBER className)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString info MEMBER info)
    Q_PROPERTY(int alertPriority MEMBER alertPriority)
public:
    QString className;               // not filled
    QString name;
    QString info;
    std::vector<QGeoCoordinate> geometry;
    int alertPriority = 0;           // the engine's hazard level, 1 to 4; 0 without one
    std::shared_ptr<IChartObject> chartObject;
};

} // namespace velmora::ecs::gui

Q_DECLARE_METATYPE(velmora::ecs::gui::AlertHazard)
