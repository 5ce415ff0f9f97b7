#include <QTemporaryDir>

#include <atomic>
#include <set>
#include <thread>

#include "LogbookRecordFixtures.h"
#include "logbook/LogbookStandIn.h"

namespace {

using ecs_test::kAll;

TEST(LogbookConcurrencyTest, InsertsFromSeveralThreadsAllLandWithUniqueIdsAndNumbers)
{
    QTemporaryDir dir;
    auto logbook = std::make_shared<platform::LogbookStandIn>(dir.path());
    constexpr int kThreads = 8;
    constexpr int kPerThread = 40;
    std::atomic<int> failures{0};
    std::vector<std::vector<uint64_t>> markIds(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const uint64_t time = 1000000 + static_cast<uint64_t>(t * kPerThread + i);
                LogRecordOperationalMark mark;
                mark.time = time;
                mark.name = "thread " + std::to_string(t);
                uint64_t id = 0;
                if (!logbook->insertOperationalMark(mark, id)) {
                    ++failures;
                }
                markIds[t].push_back(id);
                auto settings = ecs_test::fullSettingsRecord<LogRecordSettingsChanged>(time);
                if (!logbook->insertSettingsChangedRecord(&settings)) {
                    ++failures;
                }
                // Readers run alongside the writers, as the logbook pages do.
                std::vector<LogRecordSettingsAll> read;
                uint64_t count = 0;
                if (!logbook->selectSettings(0, kAll, 0, 1, read, count) || !logbook->isOpen()) {
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);

    std::set<uint64_t> ids;
    for (const auto& perThread : markIds) {
        ids.insert(perThread.begin(), perThread.end());
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads * kPerThread));

    std::vector<LogRecordOperationalMark> marks;
    uint64_t count = 0;
    ASSERT_TRUE(logbook->selectOperationalMarks(0, kAll, marks, count));
    ASSERT_EQ(marks.size(), static_cast<size_t>(kThreads * kPerThread));
    std::set<int32_t> numbers;
    for (const auto& mark : marks) {
        numbers.insert(mark.number);
    }
    // Every number once, with no gap.
    EXPECT_EQ(numbers.size(), marks.size());
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), kThreads * kPerThread);

    std::vector<LogRecordSettingsAll> settings;
    ASSERT_TRUE(logbook->selectSettings(0, kAll, 0, 1, settings, count));
    EXPECT_EQ(settings.size(), static_cast<size_t>(kThreads * kPerThread));
}

TEST(LogbookConcurrencyTest, TwoStandInsOverOneDirectoryShareTheRecords)
{
    QTemporaryDir dir;
    auto first = std::make_shared<platform::LogbookStandIn>(dir.path());
    auto second = std::make_shared<platform::LogbookStandIn>(dir.path());
    uint64_t id = 0;
    LogRecordEncInstall install;
    install.time = 5;
    ASSERT_TRUE(first->insertEncInstall(install, id));
    std::vector<LogRecordEncInstall> out;
    uint64_t count = 0;
    ASSERT_TRUE(second->selectEncInstall(0, kAll, 1, 1, out, count));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, id);
}

} // namespace
