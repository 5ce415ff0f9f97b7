#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>
#include <utility>

#include "GUI/Radar/RadarListModel.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "StartedApplication.h"
#include "radar/RadarStandIn.h"

using velmora::ecs::App;
using ListModel = velmora::ecs::gui::RadarListModel;
using Keys = velmora::ecs::gui::RadarSensorSettingsModel;
using SettingPair = std::pair<int, std::pair<int, QVariant>>;

namespace {

class RadarListModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app = new ecs_test::StartedApplication;
        app->start();
        radar = std::make_shared<platform::RadarStandIn>(app->dispatcher);
        radar->listen();
    }
    static void TearDownTestSuite()
    {
        app->dispatcher->flush();
        radar.reset();
        delete app;
        app = nullptr;
    }
    void SetUp() override
    {
        // Flush first, then clear: events still waiting from an earlier test are recorded by the
        // flush and would otherwise be counted in this one.
        ASSERT_TRUE(app->dispatcher->flush());
        app->dispatcher->clearSent();
    }
    // One test replaces the dispatcher with an empty one. Putting it back here keeps the following
    // tests independent of how that test ended.
    void TearDown() override { App::GetInstance()->setEventDispatcher(app->dispatcher); }

    static ecs_test::StartedApplication* app;
    static std::shared_ptr<platform::RadarStandIn> radar;
};

ecs_test::StartedApplication* RadarListModelTest::app = nullptr;
std::shared_ptr<platform::RadarStandIn> RadarListModelTest::radar;

TEST_F(RadarListModelTest, FourPresetsWithTheirRolesAndKeys)
{
    ListModel model;
    // The tester follows the model's signals and checks its consistency throughout the test. In
    // Fatal mode a violation ends the program instead of being logged.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 4);
    const QStringList names{"Orsa", "Keelwatch", "Orsa2", "Keelwatch2"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(model.data(model.index(row), ListModel::nameRole).toString(), names[row]);
        EXPECT_EQ(model.data(model.index(row), ListModel::isRliRole), QVariant(false));
        EXPECT_EQ(model.data(model.index(row), ListModel::rainRole), QVariant(0));
    }
    // Pairs of model role and radar setting key. The keys do not follow the order of the roles,
    // for example 264 maps to 1034 but 265 to 1030, so the mapping cannot be replaced by an
    // offset.
    const std::pair<int, int> table[] = {
        {257, 1025}, {258, 1002}, {259, 1037}, {260, 1032}, {261, 1033}, {262, 1035},
        {263, 1036}, {264, 1034}, {265, 1030}, {266, 1031}, {267, 1029},
    };
    const QHash<int, QByteArray> roles = model.roleNames();
    EXPECT_EQ(roles.size(), 11);
    for (const auto& [role, key] : table) {
        EXPECT_EQ(ListModel::settingKey(role), key) << role;
        EXPECT_TRUE(roles.value(role).endsWith("Role")) << role;
    }
    EXPECT_EQ(roles.value(264), "rainRole");
    EXPECT_EQ(roles.value(262), "wavesRole");
}

TEST_F(RadarListModelTest, AValueIsKeptSentAsAPairAndStoredByTheRadarModule)
{
    ListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(model.setData(model.index(2), 40, ListModel::rainRole));
    EXPECT_EQ(model.data(model.index(2), ListModel::rainRole), QVariant(40));
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>(), model.index(2));
    EXPECT_EQ(changes.at(0).at(1).value<QModelIndex>(), model.index(2));
    // The signal names just the changed role, 264 for rain, and both its corners are the same
    // index, so views need to refresh one value of one row.
    EXPECT_EQ(changes.at(0).at(2).value<QVector<int>>(), QVector<int>{264});

    ASSERT_TRUE(app->dispatcher->flush());
    const auto sent = app->dispatcher->sent(48);
    ASSERT_EQ(sent.size(), 1U);
    // The payload is nested as row, then key and value: here 2, then the rain key and 40. The
    // pointer form of any_cast gives null on another type, which the next line catches before the
    // pointer is used.
    const auto* pair = std::any_cast<SettingPair>(&sent[0].payload);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->first, 2);
    EXPECT_EQ(pair->second.first, Keys::FilterRain);
    EXPECT_EQ(pair->second.second, QVariant(40));
    EXPECT_EQ(sent[0].sender.name, "");
    // The radar's own store is filled by handling the event, not by setData(), so the dispatcher
    // is flushed again before that store is read.
    ASSERT_TRUE(app->dispatcher->flush());
    EXPECT_EQ(radar->radars().value(2).value("FilterRain"), QVariant(40));
}

TEST_F(RadarListModelTest, AStringForAFlagIsStoredAsBoolAndSentUnchanged)
{
    ListModel model;
    // The model turns the string into a bool for a flag role but leaves text alone for the name
    // role.
    ASSERT_TRUE(model.setData(model.index(0), QVariant(QString("1")), ListModel::isRliRole));
    EXPECT_EQ(model.data(model.index(0), ListModel::isRliRole), QVariant(true));
    ASSERT_TRUE(model.setData(model.index(1), QVariant(QString("Radar 1")), ListModel::nameRole));
    EXPECT_EQ(model.data(model.index(1), ListModel::nameRole), QVariant(QString("Radar 1")));
    ASSERT_TRUE(app->dispatcher->flush());
    const auto sent = app->dispatcher->sent(48);
    ASSERT_EQ(sent.size(), 2U);
    const auto first = std::any_cast<SettingPair>(sent[0].payload);
    EXPECT_EQ(first.second.first, Keys::OverlayOn);
    // The conversion stays inside the model: data() answers true, while the payload still carries
    // the string "1" as it was given.
    EXPECT_EQ(first.second.second, QVariant(QString("1")));
    EXPECT_EQ(std::any_cast<SettingPair>(sent[1].payload).second.first, Keys::DisplayedName);
}

TEST_F(RadarListModelTest, RefusedWithoutDispatcherForUnknownRolesAndOutsideTheList)
{
    ListModel model;
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // 256 and 268 are the neighbours just outside the role range 257 to 267, so both ends of the
    // range are tried.
    EXPECT_FALSE(model.setData(model.index(0), 5, 256));
    EXPECT_FALSE(model.setData(model.index(0), 5, 268));
    // A row past the list: an index the model never hands out.
    const QModelIndex outside = model.index(4);
    EXPECT_FALSE(outside.isValid());
    EXPECT_FALSE(model.setData(outside, 5, ListModel::rainRole));
    EXPECT_FALSE(model.data(outside, ListModel::rainRole).isValid());
    EXPECT_FALSE(model.data(model.index(0), 268).isValid());

    // Without a dispatcher the value cannot be sent, so it must not be kept either: the row still
    // reads 0 rather than 5.
    App::GetInstance()->setEventDispatcher({});
    EXPECT_FALSE(model.setData(model.index(0), 5, ListModel::rainRole));
    EXPECT_EQ(model.data(model.index(0), ListModel::rainRole), QVariant(0));
    App::GetInstance()->setEventDispatcher(app->dispatcher);

    // The spy was attached before the first refused call, so a signal from a refusal above would
    // show up here.
    EXPECT_EQ(changes.count(), 0);
    ASSERT_TRUE(app->dispatcher->flush());
    EXPECT_TRUE(app->dispatcher->sent(48).empty());
}

} // namespace
