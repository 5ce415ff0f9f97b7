#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sensors/SensorType.h"

namespace velmora::sensors {

struct SensorSentence {
    std::string name;
    bool crc = true;
};

struct SfiTransmitterInstance {
    std::string hardwareAddress;
    uint8_t instance = 0;
};

// Configuration of one sensor; the defaults are those of a newly added sensor.
struct SensorConfig {
    SensorType type = Position;
    std::string id;
    std::string name;
    uint64_t priority = 0;
    uint32_t timeout = 5000; // ms
    int portType = 100;      // 0 TCP client, 1 serial, 2 IEC 61162-450, 3 TCP server, 4 UDP receiver, 5 UDP sender, 100 none
    std::string address;
    uint16_t port = 0;
    uint32_t baudRate = 115200;
    uint32_t characterSize = 8;
    int stopBits = 0;
    int parity = 0;
    int mode = 0;
    bool checkSfi = false;
    int binaryMode = 2;
    bool checkTagCrc = true;
    bool tagPedantic = true;
    int meiVersion = 2;
    std::string listenAddress = "0.0.0.0";
    std::string portId;
    bool flag = true;
    float posX = 0.0f;
    float posY = 0.0f;
    std::vector<std::string> talkers{"*"};
    std::vector<SensorSentence> sentences;
    bool strictParsing = true;
    bool enabled = false;
    bool dataRecording = false;
    bool rsta = true;
    bool diffCorr = false;
    uint8_t device = 1;
    uint8_t channel = 1;
    std::vector<SfiTransmitterInstance> sfiInstances;
};

} // namespace velmora::sensors
