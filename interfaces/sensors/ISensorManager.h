#pragma once

#include <any>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/IBaseInterface.h"
#include "sensors/SensorConfig.h"
#include "sensors/SensorData.h"
#include "sensors/SensorType.h"

namespace velmora::sensors {

struct NetAddress {
    std::string address;
    uint16_t port = 0;
};
struct ManualPosition {
    double lat = 0;
    double lon = 0;
    bool on = false;
};
struct ManualHeading {
    double heading = 0;
    bool on = false;
};
struct ManualSpeed {
    double stw = 0;
    bool on = false;
};
struct DriftData {
    bool on = false;
    double course = 0;
    double speedKn = 0;
    double timeH = 0;
};

class ISensorTraceCallback {
public:
    virtual ~ISensorTraceCallback() = default;
    virtual void sortedTrace(
        const std::map<std::string, std::pair<std::chrono::system_clock::time_point, std::string>>& latest) = 0;
    virtual void formatedTrace(const std::string& line) = 0;
    virtual void rawTrace(const std::vector<char>& bytes) = 0;
};

class ISensorManager : public IBaseInterface {
public:
    virtual void getSerialDevices(std::vector<std::string>& out) = 0;
    virtual std::map<std::string, int> getSentences(SensorType type) = 0;
    virtual void getAvailableSensorTypes(std::vector<SensorType>& out) = 0;
    virtual bool updateSensorConfig(const SensorConfig& config) = 0;
    virtual void getSensorConfigs(std::vector<SensorConfig>& out) = 0;
    virtual bool addSensor(SensorType type, const std::string& defaultName) = 0;
    virtual bool removeSensor(const std::string& sensorId) = 0;
    virtual void startTrace(const std::string& sensorId, std::shared_ptr<ISensorTraceCallback> cb) = 0;
    virtual void stopTrace(const std::string& sensorId, std::shared_ptr<ISensorTraceCallback> cb) = 0;
    virtual std::map<int, int> getSfiCollisionDetection(SensorType type) = 0;
    virtual std::map<TransmissionGroup, NetAddress> getTransmissionGroupAddresses() = 0;
    virtual NetAddress getStandardIp(SensorType type) = 0;
    virtual std::vector<std::string> getRegularTalkers() = 0;
    virtual bool isPortEstablished(const std::string& portId) = 0;
    virtual std::string getSensorData(int sensorType, int dataType) = 0;
    virtual void setOwnSfi(const std::string& sfi) = 0;
    virtual std::string getOwnSfi() = 0;
    virtual void setActiveInterfaces(const std::vector<std::pair<std::string, std::string>>& hwAndIpv4) = 0;
    virtual std::vector<std::pair<std::string, std::string>> getIpInterfaces() = 0;
    virtual std::string getSensorName(const std::string& sensorId) = 0;
    virtual uint64_t writeSentence(const std::string& sensorId, const std::string& sentence) = 0;
    virtual uint64_t writeFile(const std::string& sensorId, const std::string& payload,
                               const std::map<WriteOption, std::any>& options) = 0;
    virtual std::pair<bool, double> getManualHeading() = 0;
    virtual std::pair<bool, double> getManualSpeed() = 0;
    virtual void setManualHeading(const ManualHeading& value) = 0;
    virtual void setManualSpeed(const ManualSpeed& value) = 0;
    virtual ManualPosition getManualPosition() = 0;
    virtual void setManualPosition(const ManualPosition& value) = 0;
    virtual DriftData getDriftData() = 0;
    virtual void setDriftData(const DriftData& value) = 0;
    virtual int getDriftTimeLeft() = 0;
    virtual bool isDeadReckoningActive() = 0;
    virtual void getPositionCorrection(double& lat, double& lon) = 0;
    virtual void setPositionCorrection(double lat, double lon) = 0;
    virtual void getHeadingCorrection(double& deg) = 0;
    virtual void setHeadingCorrection(double deg) = 0;
    virtual void getSpeedCorrection(double& kn) = 0;
    virtual void setSpeedCorrection(double kn) = 0;
};

} // namespace velmora::sensors
