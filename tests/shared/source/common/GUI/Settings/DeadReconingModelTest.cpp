#include <gtest/gtest.h>

#include <QSignalSpy>

#include <climits>
#include <string>
#include <vector>

#include "GUI/GuiBase.h"
#include "GUI/Other/MessagesModel.h"
#include "GUI/Settings/DeadReconingModel.h"
#include "SensorRoad.h"
#include "StatusMessages.h"
#include "sensors/SensorRecords.h"

using velmora::ecs::App;
using velmora::ecs::gui::DeadReconingModel;
using Operation = platform::AlertsManagerStandIn::Operation;
using namespace velmora::sensors;

namespace {

// Dead reckoning as the test scripts it; drift writes are recorded.
class DeadReckoningSensorManager : public ecs_test::ScriptedSensorManager {
public:
    DriftData getDriftData() override { return drift; }
    void setDriftData(const DriftData& value) override
    {
        drift = value;
        driftWrites.push_back(value);
    }
    int getDriftTimeLeft() override { return timeLeft; }
    bool isDeadReckoningActive() override { return active; }
    ManualPosition getManualPosition() override { return position; }
    void setManualPosition(const ManualPosition& value) override { position = value; }
    void getPositionCorrection(double& lat, double& lon) override
    {
        lat = 0.25;
        lon = -0.5;
    }
    void getHeadingCorrection(double& deg) override { deg = 1.5; }
    void getSpeedCorrection(double& kn) override { kn = -0.2; }

    DriftData drift;
    std::vector<DriftData> driftWrites;
    int timeLeft = INT_MIN;
    bool active = false;
    ManualPosition position;
};

class DeadReconingModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->GetOwnShip() != nullptr; });
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
    }
    void SetUp() override
    {
        manager = std::make_shared<DeadReckoningSensorManager>();
        App::GetInstance()->setSensorManager(manager);
        ecs_test::removeStatusIndicationMessages(messages());
    }
    void TearDown() override
    {
        App::GetInstance()->setSensorManager(road->sensorManager);
        messages()->removePermanentMessage("ep_elapsed_key");
    }

    static velmora::ecs::gui::MessagesModel* messages() { return App::GetInstance()->GetGui()->m_messagesModel; }
    // The DR and EP alert calls since `from`, as "operation name".
    static std::vector<std::string> alertCalls(size_t from)
    {
        std::vector<std::string> out;
        const auto calls = road->alerts->calls();
        for (size_t i = from; i < calls.size(); ++i) {
            if (calls[i].name != "dr" && calls[i].name != "ep") {
                continue;
            }
            EXPECT_EQ(calls[i].alertId, 3119);
            if (calls[i].operation == Operation::Raise) {
                out.push_back("raise " + calls[i].name);
            } else if (calls[i].operation == Operation::Rectify) {
                out.push_back("rectify " + calls[i].name);
            }
        }
        return out;
    }
    static SensorDataEvent anyDatum()
    {
        SensorDataEvent e;
        e.dataType = 3;
        e.data = std::make_shared<GnssCogSog>();
        e.sensorId = "DR";
        return e;
    }

    std::shared_ptr<DeadReckoningSensorManager> manager;
    static ecs_test::SensorRoad* road;
};

ecs_test::SensorRoad* DeadReconingModelTest::road = nullptr;

TEST_F(DeadReconingModelTest, DrAndEpAlertsFollowTheState)
{
    DeadReconingModel model;
    manager->active = true;
    size_t mark = road->alerts->calls().size();
    model.onSensorDataReceived(anyDatum());
    EXPECT_EQ(alertCalls(mark), (std::vector<std::string>{"raise dr", "rectify ep"}));
    EXPECT_EQ(model.alertState(), 2);
    bool found = false;
    for (const auto& alert : road->alerts->snapshot()) {
        if (alert.name == "dr") {
            found = true;
            EXPECT_EQ(alert.priority, 0);
            EXPECT_EQ(alert.category, 1);
            EXPECT_EQ(alert.shortText, L"DR activated");
            EXPECT_EQ(alert.title, L"DR mode activated");
            EXPECT_EQ(alert.description, L"The DR mode without drift calculation is activated");
        }
    }
    EXPECT_TRUE(found);

    mark = road->alerts->calls().size();
    model.onSensorDataReceived(anyDatum());
    EXPECT_TRUE(alertCalls(mark).empty());

    manager->drift = DriftData{true, 45.0, 1.5, 1.0};
    mark = road->alerts->calls().size();
    model.onSensorDataReceived(anyDatum());
    EXPECT_EQ(alertCalls(mark), (std::vector<std::string>{"raise ep", "rectify dr"}));
    EXPECT_EQ(model.alertState(), 1);

    manager->active = false;
    for (int i = 0; i < 2; ++i) {
        mark = road->alerts->calls().size();
        model.onSensorDataReceived(anyDatum());
        EXPECT_EQ(alertCalls(mark), (std::vector<std::string>{"rectify dr", "rectify ep"}));
        EXPECT_EQ(model.alertState(), 0);
    }
}

TEST_F(DeadReconingModelTest, DriftTimerMessage)
{
    struct Row {
        int timeLeft;
        const char* expected; // null: no message
    };
    const Row rows[] = {
        {INT_MIN, "The drift timer (045.0°, 1.5 kn) is disabled"},
        {-301, nullptr},
        {-300, "The time of drift calculation (045.0°, 1.5 kn) expires after 05: 00"},
        {-125, "The time of drift calculation (045.0°, 1.5 kn) expires after 02: 05"},
        {-1, "The time of drift calculation (045.0°, 1.5 kn) expires after 00: 01"},
    };
    DeadReconingModel model;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.timeLeft);
        manager->drift = DriftData{true, 45.0, 1.5, 1.0};
        manager->timeLeft = row.timeLeft;
        model.onSensorDataReceived(anyDatum());
        const QStringList list = messages()->permanentMessagesList();
        if (row.expected == nullptr) {
            EXPECT_TRUE(list.isEmpty()) << list.join("|").toStdString();
        } else {
            EXPECT_EQ(list, QStringList{QString::fromUtf8(row.expected)});
        }
    }
    manager->drift.on = false;
    model.onSensorDataReceived(anyDatum());
    EXPECT_TRUE(messages()->permanentMessagesList().isEmpty());
    EXPECT_TRUE(manager->driftWrites.empty());
}

TEST_F(DeadReconingModelTest, DriftTimeOverDisablesTheDriftOnce)
{
    DeadReconingModel model;
    QSignalSpy disabled(&model, &DeadReconingModel::driftDisabled);
    manager->drift = DriftData{true, 45.0, 1.5, 1.0};
    manager->timeLeft = -10;
    model.onSensorDataReceived(anyDatum());
    ASSERT_FALSE(messages()->permanentMessagesList().isEmpty());
    manager->timeLeft = 0;
    model.onSensorDataReceived(anyDatum());
    model.onSensorDataReceived(anyDatum());
    ASSERT_EQ(manager->driftWrites.size(), 1u);
    EXPECT_FALSE(manager->driftWrites[0].on);
    EXPECT_EQ(manager->driftWrites[0].course, 45.0);
    EXPECT_EQ(manager->driftWrites[0].speedKn, 1.5);
    EXPECT_EQ(disabled.count(), 1);
    EXPECT_TRUE(messages()->permanentMessagesList().isEmpty());
    ASSERT_FALSE(messages()->timedMessages().empty());
    EXPECT_EQ(messages()->timedMessages().back().text,
              QString::fromUtf8("Drift calculating (045.0°, 1.5 kn) has been discontinued"));
    EXPECT_EQ(messages()->timedMessages().back().lifeSeconds, 30);
}

TEST_F(DeadReconingModelTest, ValuesPassedAndReadBack)
{
    DeadReconingModel model;
    model.setManualPosition(52.5, 5.25, true);
    manager->drift = DriftData{true, 90.0, 2.0, 1.5};
    const QVariantList expected{true, 52.5, 5.25, false, 0.0, false, 0.0, true, 2.0, 90.0, 1.5};
    EXPECT_EQ(model.getManualParameters(), expected);
    EXPECT_EQ(model.getCorrections(), (QVariantList{0.25, -0.5, 1.5, -0.2}));
    QSignalSpy changed(&model, &DeadReconingModel::driftParametersChanged);
    model.setDriftData(1.0, 180.0, 2.5, false);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(manager->driftWrites.size(), 1u);
    EXPECT_FALSE(manager->driftWrites[0].on);
    EXPECT_EQ(manager->driftWrites[0].course, 180.0);
    EXPECT_EQ(manager->driftWrites[0].speedKn, 1.0);
    EXPECT_EQ(manager->driftWrites[0].timeH, 2.5);

    // Received values are echoed to the page.
    QSignalSpy position(&model, &DeadReconingModel::positionReceived);
    QSignalSpy course(&model, &DeadReconingModel::courseReceived);
    auto fix = std::make_shared<GnssLatLon>();
    fix->lat = 1.0;
    fix->lon = 2.0;
    SensorDataEvent e;
    e.dataType = 0;
    e.data = fix;
    model.onSensorDataReceived(e);
    auto heading = std::make_shared<CompassHeading>();
    heading->heading = 33.0;
    e.dataType = 7;
    e.data = heading;
    model.onSensorDataReceived(e);
    e.dataType = 0; // a heading record under the position's type is ignored
    model.onSensorDataReceived(e);
    ASSERT_EQ(position.count(), 1);
    EXPECT_EQ(position[0][0].toDouble(), 1.0);
    ASSERT_EQ(course.count(), 1);
    EXPECT_EQ(course[0][0].toDouble(), 33.0);
}

TEST_F(DeadReconingModelTest, WithoutASensorManager)
{
    App::GetInstance()->setSensorManager(std::weak_ptr<ISensorManager>());
    DeadReconingModel model;
    QSignalSpy changed(&model, &DeadReconingModel::driftParametersChanged);
    EXPECT_TRUE(model.getManualParameters().isEmpty());
    EXPECT_TRUE(model.getCorrections().isEmpty());
    model.setDriftData(1.0, 1.0, 1.0, true);
    EXPECT_EQ(changed.count(), 0);
    const size_t mark = road->alerts->calls().size();
    model.onSensorDataReceived(anyDatum());
    EXPECT_TRUE(alertCalls(mark).empty());
}

} // namespace
