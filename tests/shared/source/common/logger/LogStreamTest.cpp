#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

#include "logger/Log.h"
#include "logger/LoggerStandIn.h"

using velmora::logger::LOG;

namespace {

class LogStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logger = std::make_shared<platform::LoggerStandIn>();
        LOG::setLogger(logger);
    }
    void TearDown() override { LOG::setLogger({}); }

    std::shared_ptr<platform::LoggerStandIn> logger;
};

void logUnknownEvent(int id)
{
    ECS_LOG(ERROR) << "Unknown eventId: " << id;
}

TEST_F(LogStreamTest, LineCarriesTagPathLineFunctionAndMessage)
{
    logUnknownEvent(99);
    const auto lines = logger->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].severity, velmora::logger::ERROR);
    const std::regex form(R"(^\[Ecs\] tests/shared/source/common/logger/LogStreamTest\.cpp:[0-9]+ logUnknownEvent\(\) Unknown eventId: 99$)");
    EXPECT_TRUE(std::regex_match(lines[0].text, form)) << lines[0].text;
}

TEST_F(LogStreamTest, EmptyMessageStillHasTheFullPrefix)
{
    ECS_LOG(TRACE);
    const auto lines = logger->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].severity, velmora::logger::TRACE);
    EXPECT_EQ(lines[0].text.rfind("() "), lines[0].text.size() - 3) << lines[0].text;
    EXPECT_EQ(lines[0].text.find("[Ecs] "), 0u);
}

TEST_F(LogStreamTest, ExtraBlankBeforeMessageGivesTwoBlanks)
{
    ECS_LOG(ERROR) << " engine nullptr";
    ASSERT_EQ(logger->lines().size(), 1u);
    EXPECT_NE(logger->lines()[0].text.find("()  engine nullptr"), std::string::npos);
}

TEST_F(LogStreamTest, NoLoggerOrLoggerGoneDropsLinesQuietly)
{
    LOG::setLogger({});
    ECS_LOG(FATAL) << "lost";
    EXPECT_TRUE(logger->lines().empty());

    LOG::setLogger(logger);
    std::weak_ptr<platform::LoggerStandIn> weak = logger;
    logger.reset();
    EXPECT_TRUE(weak.expired());
    ECS_LOG(FATAL) << "also lost"; // must not crash
    SUCCEED();
}

TEST_F(LogStreamTest, EveryLineIsHandedOverTheLoggerFilters)
{
    logger->setLogSeverity(velmora::logger::ERROR, velmora::logger::ALERT);
    ECS_LOG(TRACE) << "filtered by the logger";
    ECS_LOG(ERROR) << "kept";
    const auto lines = logger->lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("kept"), std::string::npos);
}

TEST_F(LogStreamTest, EightThreadsLoggingAtOnceGiveWholeLines)
{
    constexpr int kThreads = 8;
    constexpr int kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                ECS_LOG(INFO) << "thread " << t << " line " << i << " end";
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const auto lines = logger->lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    const std::regex whole(R"(^\[Ecs\] \S+:[0-9]+ operator\(\)\(\) thread ([0-9]) line ([0-9]+) end$)");
    std::set<std::pair<int, int>> seen;
    for (const auto& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line.text, match, whole)) << line.text;
        seen.insert({std::stoi(match[1]), std::stoi(match[2])});
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

} // namespace
