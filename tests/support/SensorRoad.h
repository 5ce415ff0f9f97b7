#pragma once

#include <functional>

#include <QObject>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Clients/IMasterSlaveClient.h"
#include "Clients/IRouteTransferClient.h"
#include "Clients/ITimeSettingClient.h"
#include "EventProcessorBase/EventProcessorEcs.h"
#include "FakeSensorManager.h"
#include "RouterSubscriber.h"
#include "Sensors/Sensors.h"
#include "StartedApplication.h"
#include "Vessel/OwnShip.h"
#include "bam/AlertsManagerStandIn.h"
#include "managers/OwnShipManagerStandIn.h"
#include "managers/OwnShipObjectStandIn.h"

namespace ecs_test {

// A sensor manager with sensor names and manual values the test sets.
class ScriptedSensorManager : public FakeSensorManager {
public:
    std::string getSensorName(const std::string& sensorId) override
    {
        std::lock_guard<std::mutex> lock(m_scriptMutex);
        return "name of " + sensorId;
    }
    std::pair<bool, double> getManualHeading() override
    {
        std::function<void()> asked;
        std::pair<bool, double> heading;
        {
            std::lock_guard<std::mutex> lock(m_scriptMutex);
            asked = m_onManualHeading;
            heading = m_heading;
        }
        if (asked) {
            asked();
        }
        return heading;
    }
    // Called at each getManualHeading, outside the lock: Sensors asks for it as it starts.
    void onManualHeading(std::function<void()> asked)
    {
        std::lock_guard<std::mutex> lock(m_scriptMutex);
        m_onManualHeading = std::move(asked);
    }
    std::pair<bool, double> getManualSpeed() override
    {
        std::lock_guard<std::mutex> lock(m_scriptMutex);
        return m_speed;
    }
    void scriptManual(std::pair<bool, double> heading, std::pair<bool, double> speed)
    {
        std::lock_guard<std::mutex> lock(m_scriptMutex);
        m_heading = heading;
        m_speed = speed;
    }

private:
    std::mutex m_scriptMutex;
    std::pair<bool, double> m_heading{false, 0.0};
    std::function<void()> m_onManualHeading;
    std::pair<bool, double> m_speed{false, 0.0};
};

class RecordingTimeSettingClient : public velmora::ecs::ITimeSettingClient {
public:
    void setGnssTime(std::shared_ptr<velmora::sensors::GnssDatetime> time) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        times.push_back(std::move(time));
    }
    std::mutex mutex;
    std::vector<std::shared_ptr<velmora::sensors::GnssDatetime>> times;
};

class RecordingRouteTransferClient : public velmora::ecs::IRouteTransferClient {
public:
    void readRrtSentention(const velmora::sensors::SensorDataEvent& event) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    }
    std::mutex mutex;
    std::vector<velmora::sensors::SensorDataEvent> events;
};

class ScriptedMasterSlaveClient : public velmora::ecs::IMasterSlaveClient {
public:
    explicit ScriptedMasterSlaveClient(bool master) : m_master(master) {}
    bool isMaster() const override { return m_master; }
    void sendNodeInfoToBridgeModule() override { ++nodeInfoSent; }

    int nodeInfoSent = 0;

private:
    bool m_master;
};

// The position road for a whole suite: the started application with its Sensors and OwnShip,
// the router on the dispatcher stand-in's thread, a scripted sensor manager, the alert-manager
// stand-in and the chart engine's own-ship object.
class SensorRoad {
public:
    SensorRoad()
    {
        app.dispatcher->subscribe(subscriber, 0);
        alerts = std::make_shared<platform::AlertsManagerStandIn>(app.dispatcher);
        velmora::ecs::App::GetInstance()->setSensorManager(sensorManager);
        velmora::ecs::App::GetInstance()->setAlertManager(alerts);
    }
    ~SensorRoad()
    {
        if (auto* gui = velmora::ecs::App::GetInstance()->GetGui()) {
            gui->setTimeSettingClient(nullptr);
            gui->setRouteTransferClient(nullptr);
        }
        velmora::ecs::App::GetInstance()->setMasterSlaveClient(nullptr);
    }

    static velmora::ecs::sensorsProc::Sensors* sensors() { return velmora::ecs::App::GetInstance()->GetSensors(); }
    static velmora::ecs::vessel::OwnShip* ownShip() { return velmora::ecs::App::GetInstance()->GetOwnShip(); }
    std::shared_ptr<platform::OwnShipObjectStandIn> engineOwnShip() const
    {
        return app.sdk->sdkManager()->ownShipManager()->object(0);
    }

    // Through the dispatcher's queue and thread; true once delivered.
    bool feed(int id, std::any payload)
    {
        app.dispatcher->inject(id, std::move(payload));
        return app.dispatcher->flush();
    }

    StartedApplication app;
    std::shared_ptr<RouterSubscriber> subscriber = std::make_shared<RouterSubscriber>();
    std::shared_ptr<ScriptedSensorManager> sensorManager = std::make_shared<ScriptedSensorManager>();
    std::shared_ptr<platform::AlertsManagerStandIn> alerts;
};

} // namespace ecs_test
