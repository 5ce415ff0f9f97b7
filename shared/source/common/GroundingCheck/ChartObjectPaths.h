#pragma once

#include <QGeoCoordinate>

#include <memory>
#include <unordered_map>
#include <vector>

#include "utils/GeoPolygonClipper.h"

class IChartObject;

namespace velmora::ecs {

// The vertices of chart objects as integer geographic paths, converted once per object and
// shared by the grounding-check job and the panel, which both test the same objects on every
// check. Copying the vertices out of the chart objects and converting them was most of their
// cost, while the objects found stay the same from one fix to the next.
//
// A table is filled by one thread and then only read, from any thread, through a shared
// pointer to const. The next check's table takes over the entries of the objects found again,
// so that it holds only the objects of its own result. Chart objects keep their vertices while
// they live; an entry names its object by its control block, so that a new object at the
// address of a gone one is never taken for it.
class ChartObjectPaths {
public:
    using Path = utils::GeoPolygonClipper::Path;

    // Takes the object in: its entry in `previous` (may be null) when it has one, else its
    // points converted.
    void add(const std::shared_ptr<IChartObject>& object, const ChartObjectPaths* previous);
    // The object's vertices converted near `referenceLongitude`, the same integers as
    // GeoPolygonClipper::toPath gives for its points: this table's path, or `scratch` converted
    // from the points when the table does not hold the object or its path lies unwrapped
    // differently. Null when the object gives no points.
    const Path* pathOf(const std::shared_ptr<IChartObject>& object, double referenceLongitude, Path& scratch) const;
    size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::weak_ptr<IChartObject> object;
        // The vertices without unwrapping, and the smallest and largest longitude among them.
        Path path;
        double west = 0.0;
        double east = 0.0;
        // Some longitude is not a finite number: converted again on every use.
        bool convertAlways = false;
    };
    using EntryPtr = std::shared_ptr<const Entry>;

    const EntryPtr* entryOf(const std::shared_ptr<IChartObject>& object) const;
    static EntryPtr convert(const std::shared_ptr<IChartObject>& object);

    std::unordered_map<const IChartObject*, EntryPtr> m_entries;
};

} // namespace velmora::ecs
