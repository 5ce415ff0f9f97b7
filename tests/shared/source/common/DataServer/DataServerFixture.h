#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "DataServer/DataServer.h"
#include "PrivateSystemBus.h"
#include "SensorRoad.h"
#include "Settings/SensorSettings.h"
#include "Settings/Settings.h"
#include "sensors/SensorManagerStandIn.h"

namespace ecs_test {

// Both clocks of the data server, moved by the test.
class ManualDataServerClock : public velmora::ecs::DataServerClock {
public:
    explicit ManualDataServerClock(const QDateTime& utc) : systemMs(utc.toMSecsSinceEpoch()) {}
    std::chrono::system_clock::time_point systemNow() const override
    {
        return std::chrono::system_clock::time_point(std::chrono::milliseconds(systemMs.load()));
    }
    std::chrono::steady_clock::time_point steadyNow() const override
    {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(steadyMs.load()));
    }
    void advance(int64_t ms)
    {
        systemMs += ms;
        steadyMs += ms;
    }
    std::atomic<int64_t> systemMs;
    std::atomic<int64_t> steadyMs{1000000000};
};

inline velmora::sensors::SensorConfig sensor(velmora::sensors::SensorType type, const std::string& id,
                                             bool enabled = true)
{
    velmora::sensors::SensorConfig config;
    config.type = type;
    config.id = id;
    config.name = id;
    config.enabled = enabled;
    return config;
}

// The started application for a whole suite, with the sensor-manager stand-in, the alert
// manager stand-in and the router subscribed to the dispatcher.
class DataServerFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Before the first use of the system bus in the process, and one for the process: Qt
        // keeps its system-bus connection to the end.
        static PrivateSystemBus processBus;
        bus = &processBus;
        road = new SensorRoad;
        road->app.start([] { return velmora::ecs::App::GetInstance()->GetDataServer() != nullptr; });
        standIn = std::make_shared<platform::SensorManagerStandIn>(road->app.dispatcher, road->app.logger,
                                                                    road->app.root.path().toStdString() + "/sm");
        velmora::ecs::App::GetInstance()->setSensorManager(standIn);
        // The console's var directory; the server makes only "screenshots" in it.
        QDir().mkpath(road->app.systemRoot() + "/opt/velmora/zephra/var");
    }
    static void TearDownTestSuite()
    {
        velmora::ecs::App::GetInstance()->setSensorManager({});
        delete road;
        road = nullptr;
        standIn.reset();
    }
    void SetUp() override
    {
        velmora::ecs::App::GetInstance()->setSensorManager(standIn);
        velmora::ecs::App::GetInstance()->setMasterSlaveClient(nullptr);
        velmora::ecs::App::GetInstance()->setVoyageProcessorClient(nullptr);
        standIn->setWriteOutcome(platform::SensorManagerStandIn::WriteOutcome::Success);
        standIn->setSensors({});
        settle();
        sensorSettings()->setSetting(velmora::ecs::settings::SensorSettings::DEVICE_NAME, "ECDIS.1");
        sensorSettings()->setSetting(velmora::ecs::settings::SensorSettings::LOCATION, "BRIDGE");
        sensorSettings()->setSetting(velmora::ecs::settings::SensorSettings::VDR_IMAGE_FORMAT, 1);
        sensorSettings()->setSetting(velmora::ecs::settings::SensorSettings::VDR_ACTIVE_INTERVAL, 15);
        sensorSettings()->setSetting(velmora::ecs::settings::SensorSettings::VDR_START_SHIFT, 8);
        server()->cleanup();
        clock = std::make_shared<ManualDataServerClock>(utc("2026-03-10T10:00:08.000"));
        server()->setClock(clock);
        writesBefore = standIn->writes().size();
        road->app.logger->clear();
    }
    static velmora::ecs::DataServer* server() { return velmora::ecs::App::GetInstance()->GetDataServer(); }
    static velmora::ecs::settings::SensorSettings* sensorSettings()
    {
        return velmora::ecs::App::GetInstance()->GetSettings()->sensorSettings();
    }
    static QDateTime utc(const char* text) { return QDateTime::fromString(text, Qt::ISODateWithMs).toUTC(); }
    static void settle()
    {
        ASSERT_TRUE(standIn->waitIdle());
        ASSERT_TRUE(road->app.dispatcher->flush());
    }
    // The writes made since the test began.
    std::vector<platform::SensorManagerStandIn::Write> newWrites() const
    {
        auto all = standIn->writes();
        return {all.begin() + static_cast<long>(std::min(writesBefore, all.size())), all.end()};
    }
    std::vector<platform::SensorManagerStandIn::Write> fileWrites(const std::string& mime) const
    {
        std::vector<platform::SensorManagerStandIn::Write> files;
        for (const auto& write : newWrites()) {
            const auto found = write.options.find(velmora::sensors::WriteOption::MimeType);
            if (write.isFile && found != write.options.end() && std::any_cast<std::string>(found->second) == mime) {
                files.push_back(write);
            }
        }
        return files;
    }
    bool logged(const std::string& text) const
    {
        for (const auto& line : road->app.logger->lines()) {
            if (line.text.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    size_t alertCalls(platform::AlertsManagerStandIn::Operation operation) const
    {
        size_t n = 0;
        for (const auto& call : road->alerts->calls()) {
            n += call.operation == operation && call.name == "lostVDR" && call.alertId == 3002 ? 1 : 0;
        }
        return n;
    }

    static inline PrivateSystemBus* bus = nullptr;
    static inline SensorRoad* road = nullptr;
    static inline std::shared_ptr<platform::SensorManagerStandIn> standIn;
    std::shared_ptr<ManualDataServerClock> clock;
    size_t writesBefore = 0;
};

} // namespace ecs_test
