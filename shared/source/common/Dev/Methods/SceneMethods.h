#pragma once

#include <QString>
#include <QVariant>

#include "Settings/ChartSettings.h"

class IScene;
class ISDKScene;

namespace velmora::ecs {

// Scene lookups for any component on the GUI thread. Each logs the missing step and answers
// null; nothing is cached.
IScene* getScene(const QString& name);
ISDKScene* getSDKScene(const QString& name);

// The chart settings' value of a key; invalid when the settings are missing.
QVariant getChartSetting(settings::ChartSettings::E_ChartSettings setting);
// Stores and saves a chart setting.
void setChartSetting(settings::ChartSettings::E_ChartSettings setting, const QVariant& value);

} // namespace velmora::ecs
