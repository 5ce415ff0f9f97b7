/*
 * Takes a snapshot of the unit settings for a document: without an application or its settings the
 * defaults come back with available false, otherwise each of the three settings becomes a flag,
 * true for any non-zero integer.
 */
#include "GUI/Routes/RoutePrintUnits.h"

#include "Settings/EcsSettings.h"
#include "app/App.h"

namespace velmora::ecs::gui {

using settings::EcsSettings;

RoutePrintUnits RoutePrintUnits::current()
{
    RoutePrintUnits units;
    App* app = App::GetInstance();
    EcsSettings* ecs = app != nullptr ? app->ecsSettings() : nullptr;
    if (ecs == nullptr) {
        return units;
    }
    units.available = true;
    units.smallDistanceM = ecs->getSetting(EcsSettings::UNITS_SMALL_DISTANCE).toInt() != 0;
    units.speedKnots = ecs->getSetting(EcsSettings::UNITS_VESSEL_SPEED).toInt() != 0;
    units.distanceKm = ecs->getSetting(EcsSettings::UNITS_DISTANCE).toInt() != 0;
    return units;
}

} // namespace velmora::ecs::gui
