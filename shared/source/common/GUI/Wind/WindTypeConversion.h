#pragma once

#include <array>
#include <utility>

#include "GUI/Wind/WindQmlModel.h"

namespace velmora::ecs::gui::convert {

// The anemometer's wind-type codes and the wind they are shown as; the first pair of a code
// or of a shown type counts.
inline constexpr std::array<std::pair<int, WindQmlModel::WindTypes>, 4> wind_types{{
    {0, WindQmlModel::WIND_TRUE},
    {1, WindQmlModel::WIND_TRUE},
    {2, WindQmlModel::WIND_RELATIVE},
    {3, WindQmlModel::WIND_THEORETICAL},
}};

inline constexpr int kNoSensorWindType = 4;

inline WindQmlModel::WindTypes shownWindType(int sensorCode)
{
    for (const auto& [code, type] : wind_types) {
        if (code == sensorCode) {
            return type;
        }
    }
    return WindQmlModel::WIND_UNKNOWN;
}

inline int sensorWindType(WindQmlModel::WindTypes shown)
{
    for (const auto& [code, type] : wind_types) {
        if (type == shown) {
            return code;
        }
    }
    return kNoSensorWindType;
}

} // namespace velmora::ecs::gui::convert
