#pragma once

#include <cstdint>
#include <string>

#include <QGeoCoordinate>

struct RendezvousInfo {
    uint64_t allowCentre = 0;
    bool found = false;
    QGeoCoordinate point;
    int64_t time = 0;
    uint64_t timeToCpa = 0;
    double cpaNm = 0.0;
    uint8_t reserved = 0;
    uint32_t warning1 = 0;
    uint32_t warning2 = 0;
    std::wstring text;
};
