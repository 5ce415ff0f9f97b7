#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

#include "GUI/Settings/SensorsListModel.h"
#include "app/App.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"

using velmora::ecs::gui::SensorsListModel;

namespace {

// Before the GUI root exists: the chosen sensor is stored and announced, and the missing link
// is logged in place of the chart's mark.
TEST(SensorsListModelWithoutGui, ChoosingASensorLogsTheMissingGui)
{
    auto logger = std::make_shared<platform::LoggerStandIn>();
    velmora::logger::LOG::setLogger(logger);
    ASSERT_EQ(velmora::ecs::App::GetInstance()->GetGui(), nullptr);
    SensorsListModel model;
    QSignalSpy chosen(&model, &SensorsListModel::showDiscrepancySensorIdChanged);
    model.setShowDiscrepancySensorId("GPS2");
    EXPECT_EQ(model.showDiscrepancySensorId(), "GPS2");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), "GPS2");
    // The line's text begins with a blank, after the function's "() ".
    EXPECT_TRUE(logger->contains("()  gui is nullptr"));
    velmora::logger::LOG::setLogger({});
}

} // namespace
