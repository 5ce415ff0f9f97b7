#pragma once

namespace velmora::sensors {
enum SensorType : int {
    Position = 0,
    Heading = 1,
    AIS = 2,
    Echo = 3,
    ARPA = 4,
    BAM = 5,
    SpeedLog = 6,
    BNWAS = 7,
    Pelorus = 8,
    Roll = 9,
    DeadReckoning = 10,
    VDR = 11,
    Route = 12,
    USW = 13,
    NAVTEX = 14,
    Weather = 15,
    INS = 16,
    SfiTransmitter = 17
};
using SensorDatatype = int;
using GnssModeIndicator = int;
using TransmissionGroup = int;
} // namespace velmora::sensors
