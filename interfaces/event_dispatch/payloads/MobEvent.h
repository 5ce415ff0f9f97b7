#pragma once

struct MobEvent {
    double latitude = 0.0;
    double longitude = 0.0;
    bool active = false;
};
