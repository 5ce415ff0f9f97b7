/*
 * Starts one application on first use and shares it between the suites derived from ModeTest.
 * SetUp() clears the recorded events and log lines before each test but does not reset settings,
 * mode or scene, so a test sets what it depends on.
 */
#pragma once

#include <gtest/gtest.h>

#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "app/App.h"

namespace ecs_test {

// One started application for every suite of the mode tests.
class ModeTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        if (app == nullptr) {
            app = new StartedApplication;
            app->start();
        }
    }
    static void TearDownTestSuite() {}

protected:
    void SetUp() override
    {
        ASSERT_NE(app, nullptr);
        // Flushed first, so that leftover events are recorded before clearSent() drops them.
        ASSERT_TRUE(app->dispatcher->flush());
        app->dispatcher->clearSent();
        app->logger->clear();
    }
    static velmora::ecs::settings::EcsSettings* ecs()
    {
        return velmora::ecs::App::GetInstance()->GetSettings()->ecsSettings();
    }
    static platform::LoggerStandIn* logger() { return app->logger.get(); }

    static inline StartedApplication* app = nullptr;
    friend class ModeTestEnvironment;
};

// Releases the shared application after the last suite.
class ModeTestEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        delete ModeTest::app;
        ModeTest::app = nullptr;
    }
};
// Being inline, the variable is one for the whole program, so the environment is registered once
// however many sources include this header.
inline ::testing::Environment* const kModeTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new ModeTestEnvironment);

} // namespace ecs_test
