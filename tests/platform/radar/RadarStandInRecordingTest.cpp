/*
 * Takes a radar recording from start to stop on a clock the test moves by hand. Requests go in as
 * dispatcher events, 71 to start and 72 to stop; the answers are 73 with the file's path, and 75.
 * The file's size is read from disk: it gains one block for each full second, once
 * advanceRecording or tick is called.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <filesystem>
#include <memory>
#include <tuple>

#include "dispatcher/DispatcherStandIn.h"
#include "radar/RadarStandIn.h"

using platform::DispatcherStandIn;
using platform::RadarStandIn;

namespace {

class Answers : public velmora::event_dispatch::IEventHandler {
public:
    void onEvent(int id, const velmora::event_dispatch::EventIdentity&, const std::any& payload) override
    {
        // Events may arrive on the dispatcher's own thread, hence the lock here and the copy that
        // all() returns.
        std::lock_guard<std::mutex> lock(mutex);
        events.emplace_back(id, payload);
    }
    std::any getSynchronizationContext() const override { return {}; }
    bool isEventAcceptable(int) const override { return true; }
    std::vector<std::pair<int, std::any>> all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    std::mutex mutex;
    std::vector<std::pair<int, std::any>> events;
};

TEST(RadarStandInRecording, StartGrowsOnTheClockAndStops)
{
    QTemporaryDir root;
    auto dispatcher = std::make_shared<DispatcherStandIn>();
    auto answers = std::make_shared<Answers>();
    dispatcher->subscribe(answers, 1);
    auto radar = std::make_shared<RadarStandIn>(dispatcher);
    const std::filesystem::path dir = std::filesystem::path(root.path().toStdString()) / "RadarRecords";
    radar->setRecordsDirectory(dir);
    // 2027-01-15 08:00:00 UTC.
    static std::atomic<std::chrono::system_clock::time_point> now{std::chrono::system_clock::from_time_t(1800000000)};
    // now is static, so a lambda without captures can read it, and atomic, so that the call may
    // come from another thread.
    radar->setClock([] { return now.load(); });
    radar->listen();

    const auto send = [&](int id, std::any payload) {
        dispatcher->sendEvent(id, std::move(payload), DispatcherStandIn::EventIdentity::now(""));
        // The first flush delivers the request, the second the answer sent while handling it.
        ASSERT_TRUE(dispatcher->flush());
        ASSERT_TRUE(dispatcher->flush());
    };
    send(71, std::tuple<int, bool>(2, false));
    auto events = answers->all();
    ASSERT_EQ(events.size(), 1U);
    ASSERT_EQ(events[0].first, 73);
    const auto file = std::any_cast<std::filesystem::path>(events[0].second);
    EXPECT_EQ(file.parent_path(), dir);
    EXPECT_EQ(file.extension(), ".db");
    // The eight characters before the time are skipped. The time is local, as fromSecsSinceEpoch
    // gives it, and 2 is the radar asked for.
    EXPECT_EQ(file.stem().string().substr(8), "-" + QDateTime::fromSecsSinceEpoch(1800000000).toString("hhmmss").toStdString() + "_2");
    EXPECT_EQ(std::filesystem::file_size(file), RadarStandIn::kRecordBlockBytes);

    // One block is there from the start and 2.5 s complete two more, which makes three; the next
    // half second completes the fourth.
    now.store(now.load() + std::chrono::milliseconds(2500));
    radar->advanceRecording();
    EXPECT_EQ(std::filesystem::file_size(file), 3 * RadarStandIn::kRecordBlockBytes);
    now.store(now.load() + std::chrono::milliseconds(500));
    radar->tick();
    EXPECT_EQ(std::filesystem::file_size(file), 4 * RadarStandIn::kRecordBlockBytes);

    send(72, 0);
    events = answers->all();
    ASSERT_GE(events.size(), 2U);
    EXPECT_EQ(events.back().first, 75);
    now.store(now.load() + std::chrono::seconds(5));
    radar->advanceRecording();
    EXPECT_EQ(std::filesystem::file_size(file), 4 * RadarStandIn::kRecordBlockBytes);
    EXPECT_TRUE(radar->recordingFile().empty());

    // A second start within the same second takes the next free name; compression halves the
    // blocks.
    now.store(std::chrono::system_clock::from_time_t(1800000000));
    // With the clock back at its first value the name would be that of the earlier file, which is
    // still on disk.
    send(71, std::tuple<int, bool>(2, true));
    const auto second = radar->recordingFile();
    EXPECT_NE(second, file);
    EXPECT_EQ(std::filesystem::file_size(second), RadarStandIn::kRecordBlockBytes / 2);
}

} // namespace
