#include <gtest/gtest.h>

#include <string>

#include "StartedApplication.h"
#include "app/App.h"

using velmora::ecs::App;

namespace {

// A component whose creation fails is named in the log and the start goes on without it:
// the window is shown and the other components are initialised when the scenes are ready.
TEST(AppStart, ComponentsThatCannotBeCreatedAreNamedAndTheStartGoesOn)
{
    App::setComponentCreationCheck([](const char* className) {
        const std::string name(className);
        return name != "ExternalDevices" && name != "VoyageProcessor" && name != "Sensors";
    });
    ecs_test::StartedApplication app;
    app.start();
    App::setComponentCreationCheck({});
    for (const char* line : {"Failed create External Devices", "Failed create Voyage Processor", "Failed create Sensors"}) {
        EXPECT_TRUE(app.logger->contains(line)) << line;
    }
    App* instance = App::GetInstance();
    EXPECT_EQ(instance->GetExternalDevices(), nullptr);
    EXPECT_EQ(instance->GetVoyageProcessor(), nullptr);
    EXPECT_EQ(instance->GetSensors(), nullptr);
    EXPECT_NE(instance->GetOwnShip(), nullptr);
    EXPECT_NE(instance->GetRoutes(), nullptr);
    EXPECT_NE(instance->GetGui()->getQuickWindow(0), nullptr);
    EXPECT_TRUE(app.logger->contains("Ext Devices is nullptr"));
    EXPECT_TRUE(app.logger->contains("VoyageProcessor is nullptr"));
    EXPECT_TRUE(app.logger->contains("Sensors is nullptr"));
}

} // namespace
