#pragma once

#include <QVariant>

struct RadarSettingMsg {
    int radarId = -1;
    int key = 0; // E_RadarSettings
    QVariant value;
};
