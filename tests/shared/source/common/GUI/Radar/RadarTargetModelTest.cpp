/*
 * Checks how RadarTargetModel turns the selected target into a map of named values for display.
 * The fixture hands App a targets client and the log a recording logger; the model reaches the
 * target through that client, so a test steers the result by what it puts in the fake target.
 * Values go in under numeric attribute codes and come out under text keys, and tcpaText, which
 * needs no target, is also tested alone. Client and logger are global state, so the fixture sets
 * both before each test and takes both away afterwards.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "Clients/ITargetsClient.h"
#include "GUI/Radar/RadarTargetModel.h"
#include "app/App.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "sdk/ITarget.h"

using velmora::ecs::App;
using velmora::ecs::gui::RadarTargetModel;

namespace {

// A target whose answers the test chooses. A position or attribute that was not set is refused
// with false and the output argument is left untouched, which is how the tests play a target that
// knows only part of its data.
class FakeTarget : public ITarget {
public:
    bool isEqual(std::shared_ptr<ITarget> other) const override { return other.get() == this; }
    int getType() const override { return 1; }
    bool getId(uint64_t& id) const override
    {
        id = 7;
        return true;
    }
    bool getPosition(QGeoCoordinate& p) const override
    {
        if (!position) {
            return false;
        }
        p = *position;
        return true;
    }
    bool getAttributeValue(int code, QVariant& value) const override
    {
        const auto it = attributes.find(code);
        if (it == attributes.end()) {
            return false;
        }
        value = it->second;
        return true;
    }
    bool resetPastTrack() override { return true; }
    QString getSourceName() const override { return "RADAR"; }

    std::optional<QGeoCoordinate> position;
    std::map<int, QVariant> attributes;
};

class SelectedTarget : public velmora::ecs::ITargetsClient {
public:
    std::shared_ptr<ITarget> getSelectedTarget() const override { return target; }
    std::shared_ptr<ITarget> target;
};

class RadarTargetModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        velmora::logger::LOG::setLogger(logger);
        App::GetInstance()->setTargetsClient(&targets);
    }
    void TearDown() override
    {
        // The client was registered as a raw pointer to a member of this fixture, so App must let
        // go of it before the fixture is destroyed.
        App::GetInstance()->setTargetsClient(nullptr);
        velmora::logger::LOG::setLogger({});
    }

    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    SelectedTarget targets;
    RadarTargetModel model;
};

TEST_F(RadarTargetModelTest, TcpaText)
{
    // The expected texts round to whole seconds before splitting off the minutes: 2.999 min is
    // 179.94 s, which becomes 180 s and reads "3 min 0 sec", not "2 min 60 sec". The sign belongs
    // to the whole time and stays even when the minutes are zero, so -0.25 gives "-0 min 15 sec".
    // NaN and an empty variant both give "N/D".
    const struct {
        QVariant minutes;
        const char* text;
    } cases[] = {
        {0.0, "0 min 0 sec"},        {0.75, "0 min 45 sec"},     {5.0, "5 min 0 sec"},
        {2.5, "2 min 30 sec"},       {2.999, "3 min 0 sec"},     {12.9999, "13 min 0 sec"},
        {-3.0, "-3 min 0 sec"},      {-1.999, "-2 min 0 sec"},   {-2.5, "-2 min 30 sec"},
        {-0.25, "-0 min 15 sec"},    {-0.999, "-1 min 0 sec"},   {std::numeric_limits<double>::quiet_NaN(), "N/D"},
        {QVariant(), "N/D"},         {1234.0, "1234 min 0 sec"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RadarTargetModel::tcpaText(c.minutes), c.text) << c.minutes.toDouble();
    }
}

TEST_F(RadarTargetModelTest, ValuesOfTheSelectedTargetThatItAnswers)
{
    auto target = std::make_shared<FakeTarget>();
    target->position = QGeoCoordinate(59.5, 10.25);
    // Twelve attributes, each giving one key, plus lat and lon from the position make the 14
    // entries counted at the end. The 3 under 52083 goes in as an int and is expected back as an
    // unsigned value.
    target->attributes = {{52043, "Tug"},   {52070, 12},    {52047, 0.4},  {52002, 45.5}, {52006, 11.0},
                          {52044, 270.0},   {52045, 5.0},   {52046, 1.25}, {52083, 3},    {52071, true},
                          {52072, 2},       {52048, 2.5}};
    targets.target = target;
    const QVariantMap data = model.getSelectedTargetData();
    EXPECT_EQ(data.value("name").toString(), "Tug");
    EXPECT_EQ(data.value("number").userType(), QMetaType::Int);
    EXPECT_EQ(data.value("number").toInt(), 12);
    EXPECT_DOUBLE_EQ(data.value("cpa").toDouble(), 0.4);
    EXPECT_DOUBLE_EQ(data.value("cog").toDouble(), 45.5);
    EXPECT_DOUBLE_EQ(data.value("sog").toDouble(), 11.0);
    EXPECT_DOUBLE_EQ(data.value("brgTrue").toDouble(), 270.0);
    EXPECT_DOUBLE_EQ(data.value("brgRel").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(data.value("dist").toDouble(), 1.25);
    EXPECT_EQ(data.value("Status").userType(), QMetaType::UInt);
    EXPECT_EQ(data.value("Status").toUInt(), 3U);
    EXPECT_TRUE(data.value("isRef").toBool());
    EXPECT_EQ(data.value("refValue").toUInt(), 2U);
    EXPECT_EQ(data.value("tcpa").toString(), "2 min 30 sec");
    EXPECT_DOUBLE_EQ(data.value("lat").toDouble(), 59.5);
    EXPECT_DOUBLE_EQ(data.value("lon").toDouble(), 10.25);
    EXPECT_EQ(data.size(), 14);

    // Only what the target answers; the TCPA text always.
    target->position.reset();
    target->attributes = {{52070, 4}};
    const QVariantMap partial = model.getSelectedTargetData();
    // QMap returns its keys in ascending order, so the list is compared in that order.
    EXPECT_EQ(partial.keys(), QStringList({"number", "tcpa"}));
    EXPECT_EQ(partial.value("tcpa").toString(), "N/D");
}

TEST_F(RadarTargetModelTest, NoTargetGivesAnEmptyMapAndALogLine)
{
    // The client is there but holds no target. Removing the client afterwards is a separate case
    // with its own message, so the log tells the two empty maps apart.
    EXPECT_TRUE(model.getSelectedTargetData().isEmpty());
    EXPECT_EQ(logger->count("selected target is nullptr"), 1);
    App::GetInstance()->setTargetsClient(nullptr);
    EXPECT_TRUE(model.getSelectedTargetData().isEmpty());
    EXPECT_EQ(logger->count("targets is nullptr"), 1);
}

} // namespace
