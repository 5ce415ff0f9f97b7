#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/App.h"
#include "components/UKC/UKCManager.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"

using velmora::ecs::App;
using velmora::ecs::UKCManager;

namespace {

// No application was started here, so there is no own ship to take the safety depth from.
TEST(UKCManagerWithoutOwnShip, TheSafetyDepthIsUnknownAndTheMissingShipIsLogged)
{
    auto logger = std::make_shared<platform::LoggerStandIn>();
    velmora::logger::LOG::setLogger(logger);
    ASSERT_EQ(App::GetInstance()->GetOwnShip(), nullptr);
    UKCManager manager(nullptr);
    EXPECT_TRUE(std::isnan(manager.getUKCSafetyDepth()));
    EXPECT_TRUE(logger->contains("ownship is nullptr"));
    velmora::logger::LOG::setLogger({});
}

} // namespace
