#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Settings/CommonData.h"
#include "SettingsTestEnvironment.h"
#include "support/TestUtils.h"

using velmora::ecs::settings::CommonData;

namespace {

class CommonDataTest : public ::testing::Test {
protected:
    ecs_test::SettingsTestEnvironment env;
};

} // namespace

// The default file holds every key: a fresh start logs no default error, and the panel height
// 0 stands for "not set yet", so the window opens the panel at its minimum height.
TEST_F(CommonDataTest, DefaultFileHoldsEveryKeyWithThePanelHeightUnset)
{
    CommonData data(env.directory());

    ASSERT_TRUE(data.loadCommonData());

    EXPECT_TRUE(data.getRestoredSettings().isEmpty());
    EXPECT_FALSE(env.log().contains("default setting error"));
    EXPECT_EQ(data.getCommonData(CommonData::BASEMENT_WIDGET_HEIGHT).toDouble(), 0.0);
    EXPECT_EQ(data.getCommonData(CommonData::CURRENT_USER).toString(), "Default");
    EXPECT_TRUE(data.getCommonData(CommonData::SCENES_SCALES).toMap().isEmpty());
    const QVariantMap columns = data.getCommonData(CommonData::LOGBOOK_STDPOS_COLUMNS_VISIBLE).toMap();
    EXPECT_EQ(columns.size(), 16);
    EXPECT_TRUE(columns.value(QStringLiteral("cb\u0421rcRole")).toBool());

    data.saveCommonData();
    const QJsonObject written = env.readObject("common_data.json");
    EXPECT_EQ(written.value("BASEMENT_WIDGET_HEIGHT"), QJsonValue(0));
    // A file from before the key was in the defaults gets it at the next load.
    QJsonObject older = written;
    older.remove("BASEMENT_WIDGET_HEIGHT");
    env.write("common_data.json", QJsonDocument(older).toJson());
    CommonData again(env.directory());
    ASSERT_TRUE(again.loadCommonData());
    EXPECT_EQ(again.getRestoredSettings(), QStringList{"BASEMENT_WIDGET_HEIGHT"});
    EXPECT_FALSE(env.log().contains("default setting error"));
}

TEST_F(CommonDataTest, PositionsOfNoValueAreNotStored)
{
    CommonData data(env.directory());
    ASSERT_TRUE(data.loadCommonData());
    struct Case {
        double lat;
        double lon;
        double storedLat;
        double storedLon;
    };
    const Case cases[] = {
        {59.9, 30.3, 59.9, 30.3},
        {99999, 31.0, 59.9, 30.3},
        {60.0, 99999, 59.9, 30.3},
        {-12.5, -45.25, -12.5, -45.25},
    };
    for (const Case& c : cases) {
        data.onOwnShipPositionChanged(c.lat, c.lon);
        EXPECT_DOUBLE_EQ(data.getCommonData(CommonData::VESSEL_LAST_LAT).toDouble(), c.storedLat);
        EXPECT_DOUBLE_EQ(data.getCommonData(CommonData::VESSEL_LAST_LON).toDouble(), c.storedLon);
    }
}

TEST_F(CommonDataTest, ChangesStayInMemoryUntilTheTimerWritesThem)
{
    CommonData data(env.directory());
    ASSERT_TRUE(data.loadCommonData());

    data.setCommonData(CommonData::ACTIVATED_ROUTE_ID, "route-7");
    EXPECT_EQ(data.getCommonData(CommonData::ACTIVATED_ROUTE_ID).toString(), "route-7");
    EXPECT_EQ(env.readObject("common_data.json").value("ACTIVATED_ROUTE_ID").toString(), "");

    data.initialize();
    EXPECT_TRUE(ecs_test::waitUntil(
        [&] { return env.readObject("common_data.json").value("ACTIVATED_ROUTE_ID").toString() == "route-7"; }));
}

TEST_F(CommonDataTest, TheLastChangesAreWrittenWhenItGoes)
{
    {
        CommonData data(env.directory());
        ASSERT_TRUE(data.loadCommonData());
        data.initialize();
        data.setCommonData(CommonData::OPENED_BASEMENT_WIDGET, "Routes");
    }
    EXPECT_EQ(env.readObject("common_data.json").value("OPENED_BASEMENT_WIDGET").toString(), "Routes");

    // Never initialised: nothing was being saved, and going away writes nothing either.
    {
        CommonData data(env.directory());
        ASSERT_TRUE(data.loadCommonData());
        data.setCommonData(CommonData::OPENED_BASEMENT_WIDGET, "Logbook");
    }
    EXPECT_EQ(env.readObject("common_data.json").value("OPENED_BASEMENT_WIDGET").toString(), "Routes");
}

TEST_F(CommonDataTest, PointingTheFileAtAnotherDirectoryNamesTheNewPath)
{
    CommonData data(env.directory());
    const QString other = env.directory() + "other";
    ASSERT_TRUE(QDir().mkpath(other));

    ASSERT_TRUE(data.setConfigDirPath(other));
    EXPECT_EQ(data.filePath(), other + "/common_data.json");
    EXPECT_TRUE(env.log().contains("common_Data current file path: " + (other + "/common_data.json").toStdString()));
}
