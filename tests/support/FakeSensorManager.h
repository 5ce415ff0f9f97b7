#pragma once

#include <mutex>
#include <vector>

#include "sensors/ISensorManager.h"

namespace ecs_test {

// A sensor manager that answers only with its list of sensor configurations.
class FakeSensorManager : public velmora::sensors::ISensorManager {
public:
    using SensorConfig = velmora::sensors::SensorConfig;
    using SensorType = velmora::sensors::SensorType;

    void setConfigs(std::vector<SensorConfig> configs)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_configs = std::move(configs);
    }
    static SensorConfig sensor(SensorType type, const std::string& id, const std::string& name, bool enabled)
    {
        SensorConfig config;
        config.type = type;
        config.id = id;
        config.name = name;
        config.enabled = enabled;
        return config;
    }

    InterfaceInfo interfaceInfo() const override { return {}; }
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}
    void getSerialDevices(std::vector<std::string>&) override {}
    std::map<std::string, int> getSentences(SensorType) override { return {}; }
    void getAvailableSensorTypes(std::vector<SensorType>&) override {}
    bool updateSensorConfig(const SensorConfig&) override { return false; }
    void getSensorConfigs(std::vector<SensorConfig>& out) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        out = m_configs;
    }
    bool addSensor(SensorType, const std::string&) override { return false; }
    bool removeSensor(const std::string&) override { return false; }
    void startTrace(const std::string&, std::shared_ptr<velmora::sensors::ISensorTraceCallback>) override {}
    void stopTrace(const std::string&, std::shared_ptr<velmora::sensors::ISensorTraceCallback>) override {}
    std::map<int, int> getSfiCollisionDetection(SensorType) override { return {}; }
    std::map<velmora::sensors::TransmissionGroup, velmora::sensors::NetAddress> getTransmissionGroupAddresses() override
    {
        return {};
    }
    velmora::sensors::NetAddress getStandardIp(SensorType) override { return {}; }
    std::vector<std::string> getRegularTalkers() override { return {}; }
    bool isPortEstablished(const std::string&) override { return false; }
    std::string getSensorData(int, int) override { return {}; }
    void setOwnSfi(const std::string&) override {}
    std::string getOwnSfi() override { return {}; }
    void setActiveInterfaces(const std::vector<std::pair<std::string, std::string>>&) override {}
    std::vector<std::pair<std::string, std::string>> getIpInterfaces() override { return {}; }
    std::string getSensorName(const std::string&) override { return {}; }
    uint64_t writeSentence(const std::string&, const std::string&) override { return 0; }
    uint64_t writeFile(const std::string&, const std::string&,
                       const std::map<velmora::sensors::WriteOption, std::any>&) override
    {
        return 0;
    }
    std::pair<bool, double> getManualHeading() override { return {}; }
    std::pair<bool, double> getManualSpeed() override { return {}; }
    void setManualHeading(const velmora::sensors::ManualHeading&) override {}
    void setManualSpeed(const velmora::sensors::ManualSpeed&) override {}
    velmora::sensors::ManualPosition getManualPosition() override { return {}; }
    void setManualPosition(const velmora::sensors::ManualPosition&) override {}
    velmora::sensors::DriftData getDriftData() override { return {}; }
    void setDriftData(const velmora::sensors::DriftData&) override {}
    int getDriftTimeLeft() override { return 0; }
    bool isDeadReckoningActive() override { return false; }
    void getPositionCorrection(double&, double&) override {}
    void setPositionCorrection(double, double) override {}
    void getHeadingCorrection(double&) override {}
    void setHeadingCorrection(double) override {}
    void getSpeedCorrection(double&) override {}
    void setSpeedCorrection(double) override {}

private:
    std::mutex m_mutex;
    std::vector<SensorConfig> m_configs;
};

} // namespace ecs_test
