/*
 * Drives a message store that keeps its messages as files in a directory, and checks its rules for
 * identifiers, filters and repeats. The fixture opens an empty store for every test; state that
 * must last is checked by opening a second store over the same directory. Accepted messages are
 * also announced as event 70 through the dispatcher, whose own thread calls the recorder, so that
 * test flushes the dispatcher before it counts. The last tests force single calls to fail and hold
 * a parse open on a second thread.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "TestUtils.h"
#include "dispatcher/DispatcherStandIn.h"
#include "event_dispatch/IEventHandler.h"
#include "logger/LoggerStandIn.h"
#include "navtex/NavtexMessageFile.h"
#include "navtex/NavtexStandIn.h"

using platform::NavtexMessageFile;
using platform::NavtexStandIn;

namespace {

// Records on which thread each event 70 arrived, and whether the adding call was still running.
class ArrivalRecorder : public velmora::event_dispatch::IEventHandler {
public:
    // Runs on the dispatcher's delivery thread while the test thread may be reading, hence the
    // lock; other event ids are ignored so that the count covers arrivals alone.
    void onEvent(int id, const velmora::event_dispatch::EventIdentity&, const std::any&) override
    {
        if (id != 70) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex);
        threads.push_back(std::this_thread::get_id());
        duringAdd.push_back(adding.load());
    }
    std::any getSynchronizationContext() const override { return {}; }
    bool isEventAcceptable(int) const override { return true; }
    size_t count() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return threads.size();
    }
    mutable std::mutex mutex;
    std::vector<std::thread::id> threads;
    std::vector<bool> duringAdd;
    std::atomic<bool> adding{false};
};

// Builds a valid unread message, on frequency 2 unless told otherwise. The time is fixed, so by
// default two messages with one code are exact repeats.
velmora::NavtexMessage message(const std::string& code, int frequency = 2, const std::string& body = "TEXT")
{
    velmora::NavtexMessage m;
    m.code = code;
    m.frequency = frequency;
    m.time = 1797660000;
    m.valid = true;
    m.unread = true;
    m.body = body;
    return m;
}

// Gives each test an open, empty store in its own directory. SetUp uses ASSERT, so a store that
// cannot open ends the test before its body runs.
class NavtexStandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = dir.path() + "/navtex";
        navtex = std::make_shared<NavtexStandIn>(dispatcher, logger);
        ASSERT_TRUE(navtex->open(store));
    }
    // Opens a second store over the same directory while the first stays open, so it sees only
    // what has reached the disk. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    std::shared_ptr<NavtexStandIn> reopened() const
    {
        auto again = std::make_shared<NavtexStandIn>(dispatcher, logger);
        EXPECT_TRUE(again->open(store));
        return again;
    }
    std::vector<velmora::NavtexMessageHeader> headers(NavtexStandIn& of) const
    {
        std::vector<velmora::NavtexMessageHeader> out;
        EXPECT_TRUE(of.getMessageHeaders(out));
        return out;
    }

    QTemporaryDir dir;
    QString store;
    // Declared before the dispatcher, whose initialiser takes it; members are built in declaration
    // order.
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    std::shared_ptr<platform::DispatcherStandIn> dispatcher = std::make_shared<platform::DispatcherStandIn>(logger);
    std::shared_ptr<NavtexStandIn> navtex;
};

// Every sample keeps the message identifier rules and the framing a receiver writes.
TEST_F(NavtexStandInTest, EverySampleKeepsTheIdentifierRules)
{
    auto samples = NavtexStandIn::samples();
    samples.push_back(NavtexStandIn::arrivalSample());
    ASSERT_GE(samples.size(), 5u);
    std::set<int> frequencies;
    std::set<char> subjects;
    for (const auto& sample : samples) {
        EXPECT_TRUE(NavtexMessageFile::isValidCode(sample.code)) << sample.code;
        EXPECT_FALSE(sample.body.empty()) << sample.code;
        frequencies.insert(sample.frequency);
        // The second character is the subject. EXPECT_TRUE above does not stop the loop, so an
        // empty code is still caught here.
        subjects.insert(sample.code.empty() ? ' ' : sample.code[1]);
        // What is written reads back as it was.
        velmora::NavtexMessage again;
        QString error;
        ASSERT_TRUE(NavtexMessageFile::parse(NavtexMessageFile::format(sample), again, error)) << error.toStdString();
        EXPECT_EQ(again.code, sample.code);
        EXPECT_EQ(again.body, sample.body);
        EXPECT_EQ(again.time, sample.time);
        EXPECT_EQ(again.frequency, sample.frequency);
    }
    EXPECT_EQ(frequencies, (std::set<int>{0, 1, 2, 3}));
    // A navigational warning, search and rescue and a forecast.
    EXPECT_TRUE(subjects.count('A') && subjects.count('D') && subjects.count('E'));
}

TEST_F(NavtexStandInTest, TheAreaSampleHasFourPositions)
{
    bool found = false;
    for (const auto& sample : NavtexStandIn::samples()) {
        std::vector<QGeoCoordinate> positions;
        ASSERT_TRUE(navtex->parseCoordinates(sample.body, positions));
        if (sample.code == "LA21") {
            found = true;
            EXPECT_EQ(positions.size(), 4u);
        }
    }
    // Without this the test would pass if no sample were called LA21.
    EXPECT_TRUE(found);
}

TEST_F(NavtexStandInTest, IdentifierRules)
{
    for (const char* good : {"AA00", "XZ99", "LA21"}) {
        EXPECT_TRUE(NavtexMessageFile::isValidCode(good)) << good;
    }
    // These break the rules by their length, a station letter Y, a small letter, a sign in place
    // of the subject, or a letter among the digits.
    for (const char* bad : {"", "A", "AA0", "YA01", "aA01", "A@01", "AA0X", "AA001"}) {
        EXPECT_FALSE(NavtexMessageFile::isValidCode(bad)) << bad;
    }
}

TEST_F(NavtexStandInTest, SeededStoreSurvivesAReopenAndSkipsMalformedFiles)
{
    ASSERT_TRUE(navtex->seedSamples());
    // Seeding a store that is already seeded is refused, so the count below stays at one set.
    EXPECT_FALSE(navtex->seedSamples());
    const size_t seeded = navtex->messageCount();
    ASSERT_EQ(seeded, NavtexStandIn::samples().size());
    {
        // The first file has a numeric name but no header line; the second has formatted content
        // under a name that is not an id. Both must be skipped and named in the log, and the block
        // closes them before the reopen.
        QFile bad(store + "/77.ntx");
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("ZCZC AA01\nno header line\nNNNN\n");
        QFile unnamed(store + "/notanid.ntx");
        ASSERT_TRUE(unnamed.open(QIODevice::WriteOnly));
        unnamed.write(NavtexMessageFile::format(message("AA02")));
    }
    auto again = reopened();
    EXPECT_EQ(again->messageCount(), seeded);
    EXPECT_TRUE(logger->contains("77.ntx"));
    EXPECT_TRUE(logger->contains("notanid.ntx"));
}

TEST_F(NavtexStandInTest, ReadDeletedAndFilteredStateIsKeptOnDisk)
{
    uint32_t first = 0;
    uint32_t second = 0;
    ASSERT_TRUE(navtex->addMessage(message("AA01"), &first));
    ASSERT_TRUE(navtex->addMessage(message("BA01"), &second));
    EXPECT_TRUE(navtex->markAsRead(first));
    EXPECT_TRUE(navtex->deleteMessage(second));
    // The id is gone after the first delete, so a repeat answers false.
    EXPECT_FALSE(navtex->deleteMessage(second));
    navtex->setFilter(2, velmora::NavtexFilter{{'A', 'B'}, {'A', 'D'}});

    auto again = reopened();
    const auto list = headers(*again);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, first);
    EXPECT_FALSE(list[0].unread);
    velmora::NavtexFilter filter;
    ASSERT_TRUE(again->getFilter(2, filter));
    EXPECT_EQ(filter.transmitters, (std::list<char>{'A', 'B'}));
    EXPECT_EQ(filter.subjects, (std::list<char>{'A', 'D'}));
    // A frequency nobody set takes everything.
    ASSERT_TRUE(again->getFilter(1, filter));
    // Stations run from A to X, which makes 24; XZ99 passes the identifier rules and YA01 does
    // not.
    EXPECT_EQ(filter.transmitters.size(), 24u);
    EXPECT_EQ(filter.subjects.size(), 12u);
    EXPECT_FALSE(again->getFilter(4, filter));
}

TEST_F(NavtexStandInTest, ReceptionDropsWhatTheFilterRefusesAndRepeats)
{
    // This filter covers frequency 2, the default of message(): station A and subject E only.
    navtex->setFilter(2, velmora::NavtexFilter{{'A'}, {'E'}});
    EXPECT_FALSE(navtex->addMessage(message("BE01")));      // station not taken
    EXPECT_FALSE(navtex->addMessage(message("AC01")));      // subject not taken
    EXPECT_TRUE(navtex->addMessage(message("AE01")));
    EXPECT_TRUE(navtex->addMessage(message("AA01")));       // navigational warnings cannot be refused
    EXPECT_TRUE(navtex->addMessage(message("BC01", 1)));    // another frequency's filter
    EXPECT_FALSE(navtex->addMessage(message("AE01")));      // already received
    EXPECT_TRUE(navtex->addMessage(message("AA00")));       // serial 00 always comes
    EXPECT_TRUE(navtex->addMessage(message("AA00")));
    EXPECT_FALSE(navtex->addMessage(message("A@01", 1)));   // no identifier
    // Five are kept: AE01, AA01, BC01 and AA00 twice.
    EXPECT_EQ(navtex->messageCount(), 5u);
}

TEST_F(NavtexStandInTest, AReceivedMessageIsAnnouncedFromTheDispatcherThreadAfterTheCall)
{
    auto recorder = std::make_shared<ArrivalRecorder>();
    dispatcher->subscribe(recorder, 1);
    recorder->adding = true;
    ASSERT_TRUE(navtex->addMessage(message("AA01")));
    recorder->adding = false;
    // Delivery happens on another thread, so without the flush the count could still be 0.
    ASSERT_TRUE(dispatcher->flush());
    ASSERT_EQ(recorder->count(), 1u);
    EXPECT_EQ(recorder->threads[0], dispatcher->deliveryThreadId());
    EXPECT_NE(recorder->threads[0], std::this_thread::get_id());
    // A refused message is not announced.
    EXPECT_FALSE(navtex->addMessage(message("AA01")));
    // Flushed again so that a wrongly sent announcement would have arrived before the count.
    ASSERT_TRUE(dispatcher->flush());
    EXPECT_EQ(recorder->count(), 1u);
}

TEST_F(NavtexStandInTest, FailNextFailsOneCallAndChangesNothing)
{
    uint32_t id = 0;
    ASSERT_TRUE(navtex->addMessage(message("AA01"), &id));
    using Op = NavtexStandIn::Operation;
    // Arms a single failure: the first markAsRead answers false and leaves the message unread, the
    // second works.
    navtex->failNext(Op::MarkAsRead);
    EXPECT_FALSE(navtex->markAsRead(id));
    EXPECT_TRUE(headers(*navtex).at(0).unread);
    EXPECT_TRUE(navtex->markAsRead(id));

    velmora::NavtexMessage out;
    navtex->failNext(Op::GetMessage);
    EXPECT_FALSE(navtex->getMessage(id, out));
    EXPECT_TRUE(navtex->getMessage(id, out));
    EXPECT_EQ(out.body, "TEXT");

    navtex->failNext(Op::DeleteMessage);
    EXPECT_FALSE(navtex->deleteMessage(id));
    EXPECT_EQ(navtex->messageCount(), 1u);

    std::vector<velmora::NavtexMessageHeader> list;
    navtex->failNext(Op::GetMessageHeaders);
    EXPECT_FALSE(navtex->getMessageHeaders(list));
    EXPECT_TRUE(list.empty());

    velmora::NavtexFilter filter;
    navtex->failNext(Op::GetFilter);
    EXPECT_FALSE(navtex->getFilter(1, filter));

    // Starts with one position to show that a failed parse empties the list rather than leaving
    // old values.
    std::vector<QGeoCoordinate> positions{QGeoCoordinate(1, 1)};
    navtex->failNext(Op::ParseCoordinates);
    EXPECT_FALSE(navtex->parseCoordinates("5930N 02415E", positions));
    EXPECT_TRUE(positions.empty());
    EXPECT_TRUE(navtex->parseCoordinates("5930N 02415E", positions));
    EXPECT_EQ(positions.size(), 1u);
    // The failed call is counted too.
    EXPECT_EQ(navtex->parseCalls(), 2);
}

// Holding parses makes the call wait, so the test can see that no answer comes before the release.
// The call is counted before it waits, which is what waitUntil relies on.
TEST_F(NavtexStandInTest, AHeldParseAnswersOnceReleased)
{
    navtex->holdParses(true);
    std::atomic<bool> answered{false};
    std::thread parser([&] {
        std::vector<QGeoCoordinate> positions;
        navtex->parseCoordinates("5930N 02415E", positions);
        answered = true;
    });
    ASSERT_TRUE(ecs_test::waitUntil([&] { return navtex->parseCalls() == 1; }));
    EXPECT_FALSE(answered.load());
    navtex->holdParses(false);
    // The join must follow the release: the parser thread cannot end while parses are held.
    parser.join();
    EXPECT_TRUE(answered.load());
}

} // namespace
