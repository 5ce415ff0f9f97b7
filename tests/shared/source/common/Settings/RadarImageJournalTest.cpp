#include <gtest/gtest.h>

#include <QDateTime>

#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "ManualTimeSource.h"
#include "RouterSubscriber.h"
#include "Settings/Settings.h"
#include "Settings/SettingsJournal.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "logbook/LogbookStandIn.h"
#include "radar/RadarStandIn.h"

using velmora::ecs::App;
using velmora::ecs::settings::SettingsJournal;
using Model = velmora::ecs::gui::RadarSensorSettingsModel;

namespace {

// "Radar image" of the settings journal in the started application: the radar module's overlay
// switch and current radar, as the radar settings model has them.
class RadarImageJournalTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app = new ecs_test::StartedApplication;
        logbook = std::make_shared<platform::LogbookStandIn>(app->root.path() + "/logbook");
        App::GetInstance()->setLogBook(logbook);
        app->start();
        app->dispatcher->subscribe(router, 1);
        radar = std::make_shared<platform::RadarStandIn>(app->dispatcher);
        radar->listen();
    }
    static void TearDownTestSuite()
    {
        radar.reset();
        delete app;
        app = nullptr;
        logbook.reset();
    }
    static Model* model() { return App::GetInstance()->GetGui()->m_radarSensorSettingsModel; }
    static std::shared_ptr<LogRecordSettingsAll> last(LogRecordType type)
    {
        const auto records = logbook->records(type);
        return records.empty() ? nullptr : std::dynamic_pointer_cast<LogRecordSettingsAll>(records.back());
    }

    static inline ecs_test::StartedApplication* app = nullptr;
    static inline std::shared_ptr<platform::LogbookStandIn> logbook;
    static inline std::shared_ptr<ecs_test::RouterSubscriber> router = std::make_shared<ecs_test::RouterSubscriber>();
    static inline std::shared_ptr<platform::RadarStandIn> radar;
};

TEST_F(RadarImageJournalTest, TheModelsSavedSettingsReachTheJournalAndItsStartUpSamplesThem)
{
    // The application's journal follows the radar model from its start-up record on.
    ASSERT_TRUE(ecs_test::waitUntil([] { return !logbook->records(LogRecordType::SettingsActual).empty(); }, 30000));
    const auto first = last(LogRecordType::SettingsActual);
    ASSERT_TRUE(first && first->radarImage.has_value());
    EXPECT_FALSE(*first->radarImage);

    // The radar module reports its overlay on; the navigator then picks radar 1: the radar
    // image shows, and a change record says so.
    platform::RadarStandIn::Settings radars = platform::RadarStandIn::fixture();
    radars[-1]["OverlayOn"] = true;
    radar->setRadars(radars);
    radar->publishAll();
    ASSERT_TRUE(ecs_test::waitUntil([] { return model()->isRadarLayerOn(); }));
    size_t changes = logbook->records(LogRecordType::SettingsChanged).size();
    model()->setCurrentRadarIndex(1);
    ASSERT_TRUE(ecs_test::waitUntil(
        [changes] { return logbook->records(LogRecordType::SettingsChanged).size() > changes; }, 30000));
    auto changed = last(LogRecordType::SettingsChanged);
    ASSERT_TRUE(changed && changed->radarImage.has_value());
    EXPECT_TRUE(*changed->radarImage);

    // A journal started now samples the model at its start-up record.
    {
        ecs_test::ManualTimeSource clock(QDateTime::currentDateTime());
        SettingsJournal journal(*App::GetInstance()->GetSettings(), clock);
        journal.start();
        const size_t before = logbook->records(LogRecordType::SettingsActual).size();
        clock.advance(SettingsJournal::kStartUpDelayMs);
        ASSERT_EQ(logbook->records(LogRecordType::SettingsActual).size(), before + 1);
        const auto actual = last(LogRecordType::SettingsActual);
        ASSERT_TRUE(actual && actual->radarImage.has_value());
        EXPECT_TRUE(*actual->radarImage);
    }

    // The overlay switched off: the next change record has no radar image.
    changes = logbook->records(LogRecordType::SettingsChanged).size();
    model()->setIsRadarLayerOn(false);
    ASSERT_TRUE(ecs_test::waitUntil(
        [changes] { return logbook->records(LogRecordType::SettingsChanged).size() > changes; }, 30000));
    changed = last(LogRecordType::SettingsChanged);
    ASSERT_TRUE(changed && changed->radarImage.has_value());
    EXPECT_FALSE(*changed->radarImage);
}

} // namespace
