#pragma once

#include <QObject>
#include <QStringList>
#include <QVector>

namespace velmora::ecs::gui {

// The geodetic calculator: the direct and the inverse problem along a great circle or a rhumb
// line, solved by the chart engine. Degrees and nautical miles. GUI thread only.
class ToolsModel : public QObject {
    Q_OBJECT

public:
    explicit ToolsModel(QObject* parent = nullptr);

public slots:
    // [latitude text, longitude text] of the position reached; empty without the chart engine.
    QStringList calcDirectGeoTask(double lat, double lon, double direct, double dist, bool isRhumbLine);
    // [distance, direction 1, direction 2] as the engine gives them; empty without the chart engine.
    QVector<double> calcReverseGeoTask(double lat1, double lon1, double lat2, double lon2, bool isRhumbLine);
};

} // namespace velmora::ecs::gui
