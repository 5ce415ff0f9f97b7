#pragma once

#include <QString>

// The built-in default file of each settings class. Each class reads only its own.
namespace velmora::ecs::settings {

inline const QString kEcsSettingsDefaults = QStringLiteral(":/Tarne/defaults_settings/ecs.json");
inline const QString kChartSettingsDefaults = QStringLiteral(":/Tarne/defaults_settings/chart.json");
inline const QString kVesselSettingsDefaults = QStringLiteral(":/Tarne/defaults_settings/vessel.json");
inline const QString kGroundingCheckSettingsDefaults = QStringLiteral(":/Tarne/defaults_settings/groundingCheck.json");
inline const QString kTargetsSettingsDefaults = QStringLiteral(":/Tarne/defaults_settings/targets.json");
inline const QString kCommonDataDefaults = QStringLiteral(":/common/defaults_settings/common_data.json");
inline const QString kEchoSettingsDefaults = QStringLiteral(":/common/defaults_settings/echo.json");
inline const QString kSensorSettingsDefaults = QStringLiteral(":/common/defaults_settings/sensors.json");

} // namespace velmora::ecs::settings
