#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "NetworkManagerMock.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"

namespace ecs_test {

// A suite of network-page model tests: a private system bus with the NetworkManager mock and
// a logger that captures every line; each test starts from an empty mock.
class NetworkModelSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bus = new PrivateSystemBus;
        ASSERT_TRUE(bus->running());
        ASSERT_TRUE(NetworkManagerMock::start(*bus));
        velmora::logger::LOG::setLogger(logger);
    }
    static void TearDownTestSuite()
    {
        delete bus;
        bus = nullptr;
        velmora::logger::LOG::setLogger({});
    }
    void SetUp() override
    {
        ASSERT_TRUE(NetworkManagerMock::reset());
        logger->clear();
    }
    // No captured line holds the text (a key typed by the test).
    static bool nowhereInTheLog(const std::string& secret)
    {
        for (const auto& line : logger->lines()) {
            if (line.text.find(secret) != std::string::npos) {
                return false;
            }
        }
        return true;
    }

    static inline PrivateSystemBus* bus = nullptr;
    static inline std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
};

} // namespace ecs_test
