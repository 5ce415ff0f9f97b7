#pragma once

#include <QByteArray>
#include <QGeoCoordinate>
#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <vector>

#include "ChartCellStandIn.h"
#include "ChartDataSetStandIn.h"
#include "ChartObjectStandIn.h"
#include "sdk/DisplayGroups.h"
#include "sdk/ISceneInfo.h"

namespace platform {

// The chart data the engine stand-in shows: cells, datasets, features, display-group trees,
// water-area names and distance marks, read from a JSON file of our own format (see
// fixture/README.md). Immutable once loaded; shared by the scenes.
class ChartFixture {
public:
    // Display-mode categories of display groups: a group is drawn when its category is not
    // above the display mode (0 base, 1 standard, 2 and up all).
    enum Category { Base = 0, Standard = 1, Other = 2 };

    struct AreaName {
        QString name;
        std::vector<QGeoCoordinate> area;
    };
    struct DistanceMark {
        QGeoCoordinate position;
        DistanceMarkInfo info;
    };

    static std::shared_ptr<const ChartFixture> fromJson(const QByteArray& json, QString& error);
    static std::shared_ptr<const ChartFixture> fromFile(const QString& path, QString& error);
    // The harbour-approach fixture that ships with the stand-in.
    static std::shared_ptr<const ChartFixture> harbourFixture();
    static std::shared_ptr<const ChartFixture> empty();

    const std::vector<std::shared_ptr<ChartCellStandIn>>& cells() const { return m_cells; }
    const std::vector<std::shared_ptr<ChartDataSetStandIn>>& datasets() const { return m_datasets; }
    // In drawing order: areas, then lines, then points; within each, smaller-scale cells first.
    const std::vector<std::shared_ptr<ChartObjectStandIn>>& features() const { return m_features; }
    const std::vector<DisplayGroupsTree>& displayGroupTrees() const { return m_trees; }
    // Every group key with its initial visibility and category.
    const std::map<QString, bool>& initialVisibility() const { return m_initialVisibility; }
    Category category(const QString& groupKey) const;
    const std::vector<AreaName>& areaNames() const { return m_areaNames; }
    const std::vector<DistanceMark>& distanceMarks() const { return m_distanceMarks; }
    QGeoCoordinate defaultCentre() const { return m_defaultCentre; }
    // The default scale of a scene by its name; 0 when the fixture gives none.
    double defaultScale(const QString& sceneName) const;

    // Cells covering the position, largest scale (smallest denominator) first.
    std::vector<std::shared_ptr<ChartCellStandIn>> cellsAt(double latitude, double longitude) const;

private:
    std::vector<std::shared_ptr<ChartCellStandIn>> m_cells;
    std::vector<std::shared_ptr<ChartDataSetStandIn>> m_datasets;
    std::vector<std::shared_ptr<ChartObjectStandIn>> m_features;
    std::vector<DisplayGroupsTree> m_trees;
    std::map<QString, bool> m_initialVisibility;
    QHash<QString, Category> m_categories;
    std::vector<AreaName> m_areaNames;
    std::vector<DistanceMark> m_distanceMarks;
    QGeoCoordinate m_defaultCentre;
    std::map<QString, double> m_defaultScales;
};

} // namespace platform
