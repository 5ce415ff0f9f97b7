#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

#include "AppModules.h"
#include "GUI/ManualUpdates/Add/ManualUpdatesDictionaryModel.h"
#include "SdkManagerStandIn.h"
#include "TestUtils.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "managers/ManualUpdateManagerStandIn.h"

namespace {

using velmora::ecs::gui::ManualUpdatesDictionaryModel;
using Dictionary = std::map<std::wstring, std::vector<std::wstring>>;

// The engine's manual-update manager and a logger for the life of one test.
class DictionaryTest : public ::testing::Test {
protected:
    void SetUp() override { velmora::logger::LOG::setLogger(logger); }
    void TearDown() override
    {
        velmora::logger::LOG::setLogger({});
        // A test may leave holdDictionary() in force after letting single calls through, so the
        // hold is lifted here.
        manager()->releaseDictionary();
    }
    std::shared_ptr<platform::ManualUpdateManagerStandIn> manager() { return modules.sdk->sdkManager()->manualUpdateManager(); }

    // Counts the ends of loads as the GUI thread receives them.
    void count(ManualUpdatesDictionaryModel& model)
    {
        // With receiver as the context object, Qt runs the lambda in the thread receiver lives in.
        // A signal emitted on a worker is queued to that thread, so loaded can be a plain int, but
        // it grows only while events are processed.
        QObject::connect(&model, &ManualUpdatesDictionaryModel::dictionaryLoaded, &receiver, [this] { ++loaded; });
    }
    bool waitLoaded(int n) { return ecs_test::waitUntil([&] { return loaded >= n; }, 30000); }
    static QStringList themes(ManualUpdatesDictionaryModel& model) { return model.getDictionary().keys(); }

    ecs_test::AppModules modules;
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    QObject receiver;
    int loaded = 0;
};

TEST_F(DictionaryTest, ManualUpdateModeLeavesOutTheMarinersOwnTheme)
{
    // The two spellings of the mariner's theme are separate keys, because the map compares
    // case-sensitively. Manual-update mode drops the exact "Mariners Objects" and keeps the
    // lower-case one.
    manager()->setDictionary(Dictionary{{L"Buoys", {L"BOYLAT", L"BOYCAR"}},
                                        {L"Mariners Objects", {L"Note"}},
                                        {L"Lights", {L"LIGHTS"}},
                                        {L"mariners objects", {L"Other"}}});
    ManualUpdatesDictionaryModel model;
    count(model);
    model.asyncLoadDictionary(true);
    ASSERT_TRUE(waitLoaded(1));
    EXPECT_EQ(themes(model), (QStringList{"Buoys", "Lights", "mariners objects"}));
    EXPECT_EQ(model.getDictionary().value("Buoys").toStringList(), (QStringList{"BOYLAT", "BOYCAR"}));
    // The same dictionary loaded in the other mode has all four themes, so the omission belongs to
    // the load and not to the store.
    model.asyncLoadDictionary(false);
    ASSERT_TRUE(waitLoaded(2));
    EXPECT_EQ(themes(model), (QStringList{"Buoys", "Lights", "Mariners Objects", "mariners objects"}));
    model.clear();
    EXPECT_TRUE(model.getDictionary().isEmpty());
}

TEST_F(DictionaryTest, TheFixtureCatalogueThemes)
{
    ManualUpdatesDictionaryModel model;
    count(model);
    model.asyncLoadDictionary(false);
    ASSERT_TRUE(waitLoaded(1));
    EXPECT_EQ(themes(model), (QStringList{"Buoys", "Depths", "Lights", "Mariners Objects", "Wrecks and obstructions"}));
    EXPECT_EQ(model.getDictionary().value("Mariners Objects").toStringList(), (QStringList{"Note", "Line", "Area", "Circle"}));
}

TEST_F(DictionaryTest, TheModeIsAnnouncedOnlyWhenItChanges)
{
    ManualUpdatesDictionaryModel model;
    count(model);
    QSignalSpy changed(&model, &ManualUpdatesDictionaryModel::isMUChanged);
    // False is the starting mode, so neither this call nor the load with false below may emit the
    // signal.
    model.setIsMU(false);
    EXPECT_TRUE(changed.isEmpty());
    model.asyncLoadDictionary(false);
    ASSERT_TRUE(waitLoaded(1));
    EXPECT_TRUE(changed.isEmpty());
    model.setIsMU(true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toBool(), true);
    EXPECT_TRUE(model.isMU());
}

TEST_F(DictionaryTest, WithoutTheEngineEachRequestFailsOnceAndStillEnds)
{
    ManualUpdatesDictionaryModel model;
    count(model);
    // Three different failures follow: the manager is unavailable, the application has no SDK
    // manager, and the engine call itself fails. Each must log once and still announce its end, or
    // a waiting page would never stop waiting.
    modules.sdk->setManagerAvailable("ManualUpdateManager", false);
    model.asyncLoadDictionary(false);
    ASSERT_TRUE(waitLoaded(1));
    modules.App()->setSdkManager({});
    model.asyncLoadDictionary(true);
    ASSERT_TRUE(waitLoaded(2));
    // manager() goes through modules.sdk and not through the application, so it still works while
    // the application has no SDK manager.
    manager()->failNext("getDictionary");
    modules.App()->setSdkManager(modules.sdk->getSdkManager());
    modules.sdk->setManagerAvailable("ManualUpdateManager", true);
    model.asyncLoadDictionary(true);
    ASSERT_TRUE(waitLoaded(3));
    EXPECT_EQ(logger->count("failed to load dictionary"), 3);
    EXPECT_TRUE(model.getDictionary().isEmpty());
    // Keeps waiting a little longer so that a second end for one of the three requests would show
    // up as a fourth count.
    EXPECT_FALSE(ecs_test::waitUntil([&] { return loaded > 3; }, 200));
}

TEST_F(DictionaryTest, TheSelectSequenceEndsOnTheManualUpdateDictionaryInTheWorstOrder)
{
    manager()->setDictionary(Dictionary{{L"Buoys", {L"BOYLAT"}}, {L"Mariners Objects", {L"Note"}}});
    ManualUpdatesDictionaryModel model;
    count(model);
    manager()->holdDictionary();
    // The page's own request in user-chart mode, then the cell table's in manual-update mode.
    model.asyncLoadDictionary(false);
    // Waiting until the first request is inside the engine before making the second fixes their
    // numbers: call 0 is user-chart mode, call 1 manual-update mode.
    ASSERT_TRUE(manager()->waitForDictionaryWaiting(1, 30000));
    model.asyncLoadDictionary(true);
    ASSERT_TRUE(manager()->waitForDictionaryWaiting(2, 30000));
    manager()->releaseDictionaryCall(1);
    ASSERT_TRUE(waitLoaded(1));
    EXPECT_EQ(themes(model), QStringList{"Buoys"});
    // The older request ends last, over an engine whose answer has changed meanwhile: it is
    // thrown away, though its end is still announced.
    manager()->setDictionary(Dictionary{{L"Buoys", {L"BOYLAT"}}, {L"Mariners Objects", {L"Note"}}, {L"Stale", {L"X"}}});
    manager()->releaseDictionaryCall(0);
    ASSERT_TRUE(waitLoaded(2));
    EXPECT_EQ(themes(model), QStringList{"Buoys"});
    EXPECT_TRUE(model.isMU());
}

TEST_F(DictionaryTest, ReadsDuringRebuildsSeeAWholeMap)
{
    Dictionary small{{L"A", {L"a"}}};
    Dictionary large;
    for (int theme = 0; theme < 50; ++theme) {
        std::vector<std::wstring> classes;
        for (int c = 0; c < 200; ++c) {
            classes.push_back(L"class" + std::to_wstring(c));
        }
        large[L"theme" + std::to_wstring(theme)] = classes;
    }
    ManualUpdatesDictionaryModel model;
    count(model);
    constexpr int kLoads = 20;
    for (int i = 0; i < kLoads; ++i) {
        // Even rounds store 50 themes and odd rounds one, so a finished map has 50 entries or 1,
        // and an empty one means nothing has landed yet. Another size would be a half-built map.
        manager()->setDictionary(i % 2 == 0 ? large : small);
        model.asyncLoadDictionary(false);
    }
    int reads = 0;
    // The read limit ends the loop if loads stop arriving; the wait after it then reports the
    // failure.
    while (loaded < kLoads && reads < 100000) {
        const QVariantMap map = model.getDictionary();
        ASSERT_TRUE(map.isEmpty() || map.size() == 1 || map.size() == 50) << map.size();
        if (map.size() == 50) {
            ASSERT_EQ(map.value("theme49").toStringList().size(), 200);
        }
        ++reads;
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitLoaded(kLoads));
    // The last request was the small dictionary's.
    EXPECT_EQ(model.getDictionary().size(), 1);
}

TEST_F(DictionaryTest, TheModelWaitsForItsLoadsBeforeItGoes)
{
    auto* model = new ManualUpdatesDictionaryModel;
    manager()->holdDictionary();
    model->asyncLoadDictionary(false);
    model->asyncLoadDictionary(true);
    ASSERT_TRUE(manager()->waitForDictionaryWaiting(2, 30000));
    // The delete below blocks this thread until both held loads are done, so the release has to
    // come from another thread. It may run before or during the delete.
    std::thread releaser([this] { manager()->releaseDictionary(); });
    delete model;
    releaser.join();
    SUCCEED();
}

} // namespace
