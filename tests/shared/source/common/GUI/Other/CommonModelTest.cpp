#include <gtest/gtest.h>

#include <QSignalSpy>

#include "GUI/Other/commonmodel.h"
#include "Settings/EcsSettings.h"
#include "SettingsRootFixture.h"
#include "event_dispatch/EventIds.h"

using velmora::ecs::gui::CommonModel;
using velmora::ecs::settings::EcsSettings;

namespace {

QDateTime local(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

class CommonModelTest : public ecs_test::SettingsRootFixture {
protected:
    CommonModelTest() : SettingsRootFixture(local(2026, 3, 7, 9, 5, 30)) { EXPECT_TRUE(startSettings()); }
    ~CommonModelTest() override { settings.reset(); }

    EcsSettings* ecs() { return settings->ecsSettings(); }
    void tick() { clock.advance(CommonModel::kTickMs); }
};

TEST_F(CommonModelTest, ClockTextsAppearAtTheFirstTickInTheStoredFormat)
{
    ecs()->setSetting(EcsSettings::UNITS_DATE_FORMAT, 2);
    CommonModel model(clock, nullptr);
    EXPECT_TRUE(model.date().isEmpty());
    EXPECT_TRUE(model.time().isEmpty());
    model.initialize(ecs());
    tick();
    EXPECT_EQ(model.date(), "03.07.2026");
    EXPECT_EQ(model.time(), "09:05:31");
}

TEST_F(CommonModelTest, DateFormatCodes)
{
    const struct {
        int code;
        const char* pattern;
        const char* date;
    } rows[] = {
        {0, "dd.MM.yyyy", "07.03.2026"}, {1, "yyyy.MM.dd", "2026.03.07"}, {2, "MM.dd.yyyy", "03.07.2026"},
        {3, "dd.MM.yyyy", "07.03.2026"}, {-1, "dd.MM.yyyy", "07.03.2026"},
    };
    for (const auto& row : rows) {
        ecs()->setSetting(EcsSettings::UNITS_DATE_FORMAT, row.code);
        CommonModel model(clock, nullptr);
        model.initialize(ecs());
        tick();
        EXPECT_EQ(model.getDateFormat(), row.pattern) << row.code;
        EXPECT_EQ(model.date(), row.date) << row.code;
    }
}

TEST_F(CommonModelTest, FormatChangeTakesEffectAtTheNextTickAndSignalsOnlyTextChanges)
{
    ecs()->setSetting(EcsSettings::UNITS_DATE_FORMAT, 0);
    CommonModel model(clock, nullptr);
    model.initialize(ecs());
    QSignalSpy dateChanged(&model, &CommonModel::dateChanged);
    QSignalSpy timeChanged(&model, &CommonModel::timeChanged);
    tick();
    tick();
    EXPECT_EQ(dateChanged.count(), 1); // the same day twice
    EXPECT_EQ(timeChanged.count(), 2);

    ecs()->setSetting(EcsSettings::UNITS_DATE_FORMAT, 1);
    EXPECT_EQ(model.date(), "07.03.2026"); // not before the tick
    tick();
    EXPECT_EQ(model.date(), "2026.03.07");
    EXPECT_EQ(dateChanged.count(), 2);

    // Another key leaves the format alone.
    ecs()->setSetting(EcsSettings::UNITS_DISTANCE, 1);
    tick();
    EXPECT_EQ(model.date(), "2026.03.07");
    EXPECT_EQ(dateChanged.count(), 2);
}

TEST_F(CommonModelTest, BeforeInitializeTheDateIsDayFirst)
{
    ecs()->setSetting(EcsSettings::UNITS_DATE_FORMAT, 1);
    CommonModel model(clock, nullptr);
    tick();
    EXPECT_EQ(model.date(), "07.03.2026");
}

TEST_F(CommonModelTest, ExitRequestIsEvent43WithItsCode)
{
    CommonModel model(clock, nullptr);
    modules.dispatcher->clearSent();
    model.exitApp(4);
    const auto sent = modules.dispatcher->sent(velmora::event_dispatch::ExitRequest);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 43);
    ASSERT_EQ(sent[0].payload.type(), typeid(int));
    EXPECT_EQ(std::any_cast<int>(sent[0].payload), 4);
    EXPECT_EQ(sent[0].sender.value, 0u);
    EXPECT_TRUE(sent[0].sender.name.empty());
    EXPECT_GT(sent[0].sender.timestamp, 1700000000000000u);
}

TEST_F(CommonModelTest, ExitRequestWithoutDispatcherSendsNothing)
{
    CommonModel model(clock, nullptr);
    modules.App()->setEventDispatcher({});
    model.exitApp(1); // nothing to reach, nothing to crash
    modules.App()->setEventDispatcher(modules.dispatcher);
    EXPECT_TRUE(modules.dispatcher->sent(velmora::event_dispatch::ExitRequest).empty());
}

TEST_F(CommonModelTest, PixelsPerMileWithoutGuiRoot)
{
    CommonModel model(clock, nullptr);
    EXPECT_EQ(model.getOneNmInPixels("overview"), 0.0);
}

} // namespace
