/*
 * Maps a numeric layer id to a newly made layer object of the matching class, handed to the caller
 * as a SceneLayer. The id is also passed to the constructor, so the object knows which layer it
 * stands for. Nothing is cached: two calls with the same id give two separate objects with
 * separate state.
 */
#include "LayerFactory.h"

#include "AlertsLayerStandIn.h"
#include "CellBoundaryLayerStandIn.h"
#include "ErblLayerStandIn.h"
#include "EventMarksLayerStandIn.h"
#include "GeometryEditLayerStandIn.h"
#include "GroundingCheckGeometryLayerStandIn.h"
#include "LogbookTrackLayerStandIn.h"
#include "LoupeContourLayerStandIn.h"
#include "MarkersLayerStandIn.h"
#include "ObservationLayerStandIn.h"
#include "PlainLayerStandIn.h"
#include "RendezvousLayerStandIn.h"
#include "SarLayerStandIn.h"
#include "SorrelTargetsLayerStandIn.h"
#include "WaterpostsLayerStandIn.h"
#include "ZoomToolLayerStandIn.h"

namespace platform {

std::unique_ptr<SceneLayer> LayerFactory::create(int id)
{
    switch (id) {
    case 0:
    case 9:
    case 16:
        // These three ids share one class and differ only in the id they carry.
        return std::make_unique<PlainLayerStandIn>(id);
    case 1:
        return std::make_unique<MarkersLayerStandIn>(id);
    case 2:
        return std::make_unique<ErblLayerStandIn>(id);
    case 3:
        return std::make_unique<ZoomToolLayerStandIn>(id);
    case 4:
        return std::make_unique<LogbookTrackLayerStandIn>(id);
    case 5:
        return std::make_unique<AlertsLayerStandIn>(id);
    case 6:
        return std::make_unique<LoupeContourLayerStandIn>(id);
    case 7:
        return std::make_unique<EventMarksLayerStandIn>(id);
    case 8:
        return std::make_unique<WaterpostsLayerStandIn>(id);
    case 10:
        return std::make_unique<CellBoundaryLayerStandIn>(id);
    case 11:
        return std::make_unique<GeometryEditLayerStandIn>(id);
    case 12:
        return std::make_unique<SarLayerStandIn>(id);
    case 13:
        return std::make_unique<ObservationLayerStandIn>(id);
    case 14:
        return std::make_unique<SorrelTargetsLayerStandIn>(id);
    case 15:
        return std::make_unique<RendezvousLayerStandIn>(id);
    case 17:
        return std::make_unique<GroundingCheckGeometryLayerStandIn>(id);
    // Callers must test for null: an id such as -1 or 18 ends here. A new layer id needs its own
    // case above, or it ends here too.
    default:
        return nullptr;
    }
}

} // namespace platform
