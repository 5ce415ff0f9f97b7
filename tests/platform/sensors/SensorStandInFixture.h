#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <any>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "dispatcher/DispatcherStandIn.h"
#include "logger/LoggerStandIn.h"
#include "sensors/SensorManagerStandIn.h"

// A sensor-manager stand-in over a real dispatcher stand-in, in a fresh configuration directory,
// with a clock the test moves.
class SensorStandInFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_configDir = m_root.path().toStdString() + "/config";
        m_logger = std::make_shared<platform::LoggerStandIn>();
        m_dispatcher = std::make_shared<platform::DispatcherStandIn>(m_logger);
    }
    void TearDown() override
    {
        m_sensors.reset();
        m_dispatcher.reset();
    }

    platform::SensorManagerStandIn& sensors()
    {
        if (!m_sensors) {
            m_sensors = std::make_shared<platform::SensorManagerStandIn>(
                m_dispatcher, m_logger, m_configDir, [this] { return m_clockMs.load(); });
        }
        return *m_sensors;
    }
    // Everything the stand-in caused so far has reached the dispatcher and been delivered.
    void settle()
    {
        ASSERT_TRUE(sensors().waitIdle());
        ASSERT_TRUE(m_dispatcher->flush());
    }
    std::vector<velmora::sensors::SensorDataEvent> dataEvents() const
    {
        std::vector<velmora::sensors::SensorDataEvent> events;
        for (const auto& sent : m_dispatcher->sent(14)) {
            events.push_back(std::any_cast<velmora::sensors::SensorDataEvent>(sent.payload));
        }
        return events;
    }
    std::vector<velmora::sensors::SwitchSensor> switches() const
    {
        std::vector<velmora::sensors::SwitchSensor> events;
        for (const auto& sent : m_dispatcher->sent(13)) {
            events.push_back(std::any_cast<velmora::sensors::SwitchSensor>(sent.payload));
        }
        return events;
    }
    static std::string capture(const char* name) { return std::string(ECS_TESTDATA_DIR) + "/nmea/" + name; }

    QTemporaryDir m_root;
    std::string m_configDir;
    std::atomic<int64_t> m_clockMs{1000000};
    std::shared_ptr<platform::LoggerStandIn> m_logger;
    std::shared_ptr<platform::DispatcherStandIn> m_dispatcher;
    std::shared_ptr<platform::SensorManagerStandIn> m_sensors;
};
