#include <gtest/gtest.h>

#include <QFileInfo>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QThread>

#include <cmath>
#include <string>
#include <vector>

#include "Devices/ExternalDevices.h"
#include "QmlWarnings.h"
#include "QuickPageHelpers.h"
#include "WaterpostsFixture.h"
#include "layers/WaterpostsLayerStandIn.h"
#include "scene/SdkScene.h"

using ecs_test::WaterpostsConsole;
using ecs_test::waitUntil;
using platform::WaterLevelStandIn;
using velmora::ecs::gui::WaterpostsModel;

namespace {

// Collects the first argument of each recorded signal as text, in the order of emission. The
// signal must carry at least one argument, since at(0) on an empty argument list is out of range.
QStringList texts(const QSignalSpy& spy)
{
    QStringList out;
    for (const auto& arguments : spy) {
        out << arguments.at(0).toString();
    }
    return out;
}

class WaterpostsModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The warning capture goes in before the console is built and comes out after it is
        // deleted, so warnings raised while the QML loads or is torn down are still caught.
        ecs_test::QmlWarnings::install();
        console = new WaterpostsConsole;
    }
    static void TearDownTestSuite()
    {
        delete console;
        console = nullptr;
        ecs_test::QmlWarnings::remove();
    }
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so the tests can use the console
        // and the model without checking them again.
        ASSERT_TRUE(console->created);
        ASSERT_NE(model(), nullptr);
        ASSERT_TRUE(console->reset());
        // Cleared after the reset, because otherwise messages and log lines produced by the reset
        // itself would count as the test's own.
        console->app.dispatcher->clearSent();
        console->app.logger->clear();
    }

    static WaterpostsModel* model() { return WaterpostsConsole::model(); }
    // Looks the layer up afresh on each call and gives null when the scene is absent or layer 8 is
    // of another type. Tests that may run before the chart is ready check for null first.
    static platform::WaterpostsLayerStandIn* layer()
    {
        auto main = console->app.sdk->scene("main");
        return main != nullptr ? dynamic_cast<platform::WaterpostsLayerStandIn*>(main->layer(8)) : nullptr;
    }
    // Post ids of the recorded messages with event id 4, oldest first. The cast throws if a
    // payload is not a wide string, so a changed payload type fails the test instead of passing as
    // an empty list.
    static std::vector<std::wstring> sentMarkRequests()
    {
        std::vector<std::wstring> out;
        for (const auto& sent : console->app.dispatcher->sent(4)) {
            out.push_back(std::any_cast<std::wstring>(sent.payload));
        }
        return out;
    }
    // Rows count from 0 in the order of the fixture's posts, the same order in which the model
    // lists them. The at() call throws for a row that does not exist.
    static WaterLevelStandIn::TidePost post(size_t row) { return WaterLevelStandIn::fixturePosts().at(row); }

    static inline WaterpostsConsole* console = nullptr;
};

TEST_F(WaterpostsModelTest, TheRootPublishesBothBeforeItsWindowAndInitialisesTheModel)
{
    auto* engine = velmora::ecs::App::GetInstance()->getEngine();
    ASSERT_NE(engine, nullptr);
    // Pointers are compared, not contents: QML has to see the very objects the console holds, not
    // a second instance.
    EXPECT_EQ(engine->rootContext()->contextProperty("WaterpostsModel").value<QObject*>(), model());
    EXPECT_EQ(engine->rootContext()->contextProperty("WaterpostsController").value<QObject*>(),
              WaterpostsConsole::controller());
    EXPECT_EQ(model()->parent(), WaterpostsConsole::gui());
    // Initialised after the voyage panel and before the grounding-check strip, as the root's
    // order places it; it asked the source for the stored account, and the source's status
    // answer (none is stored yet) ended the request.
    const QStringList& order = console->initialised;
    ASSERT_TRUE(order.contains("WaterpostsModel")) << order.join(" ").toStdString();
    EXPECT_EQ(order.indexOf("WaterpostsModel"), order.indexOf("VoyageWidgetModel") + 1);
    EXPECT_EQ(order.indexOf("GroundCheckWidgetModel"), order.indexOf("WaterpostsModel") + 1);
    EXPECT_TRUE(console->askedForTheAccount);
    EXPECT_FALSE(model()->isWaterPostConnectionRunning());
}

TEST_F(WaterpostsModelTest, ConnectingEstablishesPutsThePostsOnTheChartAndRefreshesEveryMinute)
{
    // The spy has to exist before connect(), since the message is emitted while the connection is
    // being made and a later spy would miss it.
    QSignalSpy info(model(), &WaterpostsModel::showInfo);
    ASSERT_TRUE(console->connect());
    EXPECT_TRUE(texts(info).contains("Waterposts:connection established")) << texts(info).join("|").toStdString();
    EXPECT_EQ(model()->postsList(), QStringList({"Tarnvik pier", "Kvernes light", "Oddsund bridge"}));
    ASSERT_NE(layer(), nullptr);
    // The list in the model and the posts on the layer are filled separately, so the layer gets
    // its own wait. Only after three posts are confirmed may index 2 be read.
    ASSERT_TRUE(waitUntil([] { return layer()->posts().size() == 3; }));
    EXPECT_EQ(layer()->posts()[2].id, L"TRV-03");

    ASSERT_TRUE(model()->isRefreshTimerActive());
    EXPECT_EQ(WaterpostsModel::kRefreshPeriodMs, 60000);
    // The manual clock reports the time to its next timer; -1 stands in for no timer at all, so a
    // missing timer shows up as a plain mismatch.
    EXPECT_EQ(console->time.msecsToNextTimer().value_or(-1), 60000);

    model()->postActivated(1);
    // A finite level means the first reading for the post has arrived. Its request is therefore
    // already out, and the flush and clear that follow keep it from being counted as a refresh.
    ASSERT_TRUE(waitUntil([] { return std::isfinite(model()->activatedPostMarkLevel()); }));
    ASSERT_TRUE(console->app.dispatcher->flush());
    console->app.dispatcher->clearSent();
    // Not a request while the minute runs, one request for the activated post when it is up.
    console->time.advance(59000);
    ASSERT_TRUE(console->app.dispatcher->flush());
    EXPECT_TRUE(sentMarkRequests().empty());
    console->time.advance(1000);
    ASSERT_TRUE(console->app.dispatcher->flush());
    EXPECT_EQ(sentMarkRequests(), std::vector<std::wstring>{L"TRV-02"});
    EXPECT_TRUE(model()->isRefreshTimerActive());
    // The record is not cleared between the two minutes, so the count is cumulative: one request
    // at 60000 ms and a second at 120000 ms. This shows that the timer repeats instead of firing
    // once.
    console->time.advance(60000);
    ASSERT_TRUE(console->app.dispatcher->flush());
    EXPECT_EQ(sentMarkRequests().size(), 2U);
}

TEST_F(WaterpostsModelTest, AnEmptyPostListClearsTheReadingsSelectionAndActivationAndStillReachesTheLayer)
{
    ASSERT_TRUE(console->connect());
    // Row 0 is activated and row 1 selected on purpose. With different rows the test can tell
    // which state each check refers to: the "no data" text below names row 1, the selected post.
    model()->postActivated(0);
    model()->showWaterposts(true);
    model()->postSelected(1);
    ASSERT_TRUE(waitUntil([] { return !model()->getMarks().empty() && model()->activatedIndex() == 0; }));
    ASSERT_TRUE(waitUntil([] { return layer() != nullptr && layer()->posts().size() == 3; }));
    // Both spies start after the readings have loaded, so the single marks signal counted below
    // can come only from the emptied list.
    QSignalSpy info(model(), &WaterpostsModel::showInfo);
    QSignalSpy marks(model(), &WaterpostsModel::newMarksRecieved);

    console->app.dispatcher->inject(7, std::vector<WaterPost>{});
    ASSERT_TRUE(waitUntil([] { return model()->postsList().isEmpty(); }));
    EXPECT_TRUE(model()->getMarks().empty());
    EXPECT_EQ(marks.count(), 1);
    EXPECT_TRUE(texts(info).contains("Kvernes light: no data")) << texts(info).join("|").toStdString();
    EXPECT_EQ(model()->activatedIndex(), -1);
    EXPECT_TRUE(model()->selectedPostName().isEmpty());
    EXPECT_TRUE(model()->selectedPostId().empty());
    // With no post selected the altitude goes back to exactly zero, not to the last post's value.
    EXPECT_EQ(model()->selectedPostAltitude(), 0.0);
    EXPECT_TRUE(layer()->posts().empty());
}

TEST_F(WaterpostsModelTest, ReadingsEndingAtTheStoredLastTimeChangeNothing)
{
    ASSERT_TRUE(console->connect());
    model()->showWaterposts(true);
    model()->postSelected(0);
    ASSERT_TRUE(waitUntil([] { return !model()->getMarks().empty(); }));
    const std::vector<WaterMark> stored = model()->getMarks();
    QSignalSpy marks(model(), &WaterpostsModel::newMarksRecieved);

    WaterMarkInfo same;
    same.postId = L"TRV-01";
    same.time = WaterpostsConsole::kSourceNow;
    same.marks = WaterLevelStandIn::tideReadings(post(0), WaterpostsConsole::kSourceNow);
    // The altered first reading acts as a marker. Had the model taken this set, the level at the
    // front would be 5.0 higher than the stored one, even though the number of readings is equal.
    same.marks.front().level += 5.0; // an earlier reading differs, the last time is the same
    console->app.dispatcher->inject(8, same);
    // Nothing visible marks an ignored message, so the test lets all pending work finish before it
    // reads the signal count.
    ASSERT_TRUE(console->settle());
    EXPECT_EQ(marks.count(), 0);
    ASSERT_EQ(model()->getMarks().size(), stored.size());
    EXPECT_EQ(model()->getMarks().front().level, stored.front().level);

    // A newer last reading is taken.
    same.marks.push_back({same.marks.back().time + 600, 2.0});
    console->app.dispatcher->inject(8, same);
    ASSERT_TRUE(waitUntil([&marks] { return marks.count() == 1; }));
    EXPECT_EQ(model()->getMarks().size(), stored.size() + 1);
}

TEST_F(WaterpostsModelTest, StatusMessagesFollowWhetherTheConnectionWasUp)
{
    struct Case {
        int status;
        bool connectedBefore;
        const char* shown; // empty: nothing shown
    };
    // Statuses 2 and 3 are reported even when no connection was up, while 1, 4 and 5 are silent
    // then and give a text only after a working connection. The value 42 exercises the fallback
    // for a status without its own text.
    const Case cases[] = {
        {2, false, "Waterposts:wrong connection parameters"},
        {3, false, "Waterposts:wrong connection address"},
        {1, false, ""},
        {4, false, ""},
        {5, false, ""},
        {1, true, "Waterposts:connection is broken"},
        {4, true, "Waterposts:connection timeout"},
        {5, true, "Waterposts:An error occurred while connection"},
        {42, true, "Waterposts:Unknown error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + (c.connectedBefore ? " after a connection" : " while idle"));
        ASSERT_TRUE(console->reset());
        if (c.connectedBefore) {
            ASSERT_TRUE(console->connect());
        }
        // Set by hand so that there is a visible change to wait for: the injected status clears
        // the flag, and the wait below ends once the model has handled it.
        model()->setIsWaterPostConnectionRunning(true);
        QSignalSpy info(model(), &WaterpostsModel::showInfo);
        console->app.dispatcher->inject(9, static_cast<WaterpostStatus>(c.status));
        ASSERT_TRUE(waitUntil([] { return !model()->isWaterPostConnectionRunning(); }));
        EXPECT_FALSE(model()->waterpostsConnect());
        EXPECT_FALSE(model()->isRefreshTimerActive());
        // The whole list is compared, so a second message fails the case as well. The spy was
        // created after connect(), which keeps the "connection established" text out of it.
        EXPECT_EQ(texts(info), std::string(c.shown).empty() ? QStringList() : QStringList{c.shown});
    }
}

TEST_F(WaterpostsModelTest, TheSourceRefusesAWrongLoginOrAddressAndAScriptedTimeoutStaysQuiet)
{
    QSignalSpy info(model(), &WaterpostsModel::showInfo);
    model()->setAddress(WaterpostsConsole::kAddress);
    // The address is right and only the login is wrong; the next step swaps the two. Each refusal
    // therefore has a single cause and can be matched to its own text.
    model()->setLogin("someone-else");
    model()->connectDataSource();
    ASSERT_TRUE(waitUntil([&info] { return info.count() == 1; }));
    EXPECT_EQ(texts(info).last(), "Waterposts:wrong connection parameters");

    model()->setLogin(WaterpostsConsole::kLogin);
    model()->setAddress("elsewhere.test");
    model()->connectDataSource();
    ASSERT_TRUE(waitUntil([&info] { return info.count() == 2; }));
    EXPECT_EQ(texts(info).last(), "Waterposts:wrong connection address");

    // The scripted status replaces the source's normal answer, so the credentials set below do not
    // lead to a connection. As no connection was up before, the timeout ends the request without a
    // message and the count stays at 2.
    console->source.scriptNextStatus(Timeout);
    model()->setAddress(WaterpostsConsole::kAddress);
    model()->setPassword(WaterpostsConsole::kPassword);
    model()->connectDataSource();
    ASSERT_TRUE(waitUntil([] { return !model()->isWaterPostConnectionRunning(); }));
    ASSERT_TRUE(console->settle());
    EXPECT_EQ(info.count(), 2);
    EXPECT_FALSE(model()->waterpostsConnect());
}

TEST_F(WaterpostsModelTest, DisconnectingKeepsTheRequestRunningUntilTheStatusComes)
{
    ASSERT_TRUE(console->connect());
    QStringList order;
    // Declared after the list it writes to, hence destroyed first: the connections are gone before
    // the captured reference to the list becomes invalid.
    QObject listening; // the connections end with the test
    QObject::connect(model(), &WaterpostsModel::waterpostsConnectChanged, &listening,
                     [&order](bool connected) { order << QString("connected=%1").arg(connected); });
    QObject::connect(model(), &WaterpostsModel::isWaterPostConnectionRunningChanged, &listening,
                     [&order](bool running) { order << QString("running=%1").arg(running); });
    model()->disconnectDataSource();
    // Checked directly after the call, before any event is processed: the request is marked as
    // running while the connection still counts as up. The expected order below then has the
    // connection drop before the running flag clears.
    EXPECT_TRUE(model()->isWaterPostConnectionRunning());
    EXPECT_TRUE(model()->waterpostsConnect());
    ASSERT_TRUE(waitUntil([] { return !model()->isWaterPostConnectionRunning(); }));
    EXPECT_EQ(order, QStringList({"running=1", "connected=0", "running=0"}));
    EXPECT_FALSE(model()->isRefreshTimerActive());
    EXPECT_FALSE(console->source.isConnected());
}

TEST_F(WaterpostsModelTest, TheActivatedLevelIsAsReceivedAndTheChartsLevelsAreLessTheAltitude)
{
    ASSERT_TRUE(console->connect());
    model()->showWaterposts(true);
    model()->postSelected(2);
    model()->postActivated(2);
    // Selection and activation each ask for readings on their own, so both results must have
    // arrived before they are compared.
    ASSERT_TRUE(waitUntil([] { return !model()->getMarks().empty() && std::isfinite(model()->activatedPostMarkLevel()); }));
    // The expected readings are generated by the same function and for the same instant as the
    // source's, so the levels can be compared exactly and not just within a tolerance.
    const std::vector<WaterMark> received = WaterLevelStandIn::tideReadings(post(2), WaterpostsConsole::kSourceNow);
    ASSERT_EQ(received.size(), 144U);
    EXPECT_EQ(model()->activatedPostMarkLevel(), received.back().level);
    EXPECT_EQ(model()->activatedPostName(), "Oddsund bridge");
    EXPECT_EQ(model()->activatedPostAlt(), 2.05);
    const std::vector<WaterMark> chart = model()->getMarks();
    ASSERT_EQ(chart.size(), received.size());
    for (size_t i = 0; i < chart.size(); ++i) {
        EXPECT_EQ(chart[i].time, received[i].time);
        // The chart shows the level less the post's altitude of 2.05, so a received 3.05 would be
        // stored as 1.00. The activated level above is left unreduced.
        EXPECT_DOUBLE_EQ(chart[i].level, received[i].level - 2.05);
    }
    EXPECT_EQ(model()->currentDateTime(), QDateTime::fromSecsSinceEpoch(WaterpostsConsole::kSourceNow));
}

// The router hands the source's answers to the model on the GUI thread: the networking becomes
// one of the console's external connections there.
TEST_F(WaterpostsModelTest, TheSourcesAnswersReachTheModelOnTheGuiThread)
{
    auto* devices = velmora::ecs::App::GetInstance()->GetExternalDevices();
    ASSERT_NE(devices, nullptr);
    QStringList seen;
    QObject listening;
    QObject::connect(devices, &velmora::ecs::devices::ExternalDevices::externalNetworkConnectionOpened, &listening,
                     [&seen](const QString& source) {
                         // The boolean prints as 1 when the handler runs on the application's
                         // thread, which is the 1 at the end of each expected entry.
                         seen << QString("opened %1 %2").arg(source).arg(QThread::currentThread() == qApp->thread());
                     });
    QObject::connect(devices, &velmora::ecs::devices::ExternalDevices::externalNetworkConnectionClosed, &listening,
                     [&seen](const QString& source) {
                         seen << QString("closed %1 %2").arg(source).arg(QThread::currentThread() == qApp->thread());
                     });
    QObject::connect(model(), &WaterpostsModel::loginChanged, &listening, [&seen](const QString&) {
        seen << QString("login %1").arg(QThread::currentThread() == qApp->thread());
    });
    console->source.setNetworking(true);
    console->source.setNetworking(false);
    // The two switches follow each other without a wait, so the exact list compared below also
    // shows that the answers keep their order.
    ASSERT_TRUE(console->settle());
    EXPECT_EQ(seen, QStringList({"opened WaterpostsDevice 1", "closed WaterpostsDevice 1", "login 1"}));
}

// A double setter signals only for a change beyond the last bits of its magnitude; an index
// outside the list changes nothing.
TEST_F(WaterpostsModelTest, SettersSignalOnlyRealChangesAndOtherRowsChangeNothing)
{
    struct Case {
        double from, to;
        bool signalled;
    };
    // A relative change of 1e-13 is swallowed and one of 1e-11 is signalled, so the limit lies
    // between them. It scales with the value: from 0.0 even 1e-300 counts as a change. NaN to NaN
    // must stay silent although NaN never equals itself, or bindings would be notified for
    // nothing.
    const Case cases[] = {
        {2.05, 2.05 * (1 + 1e-13), false}, {2.05, 2.05 * (1 + 1e-11), true},
        {0.0, 0.0, false},                 {0.0, 1e-300, true},
        {std::nan(""), std::nan(""), false}, {std::nan(""), 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        model()->setActivatedPostMarkLevel(c.from);
        // Created after the starting value is set, so that only the second call is counted.
        QSignalSpy changed(model(), &WaterpostsModel::activatedPostMarkLevelChanged);
        model()->setActivatedPostMarkLevel(c.to);
        EXPECT_EQ(changed.count(), c.signalled ? 1 : 0);
    }
    ASSERT_TRUE(console->connect());
    model()->postSelected(1);
    QSignalSpy selected(model(), &WaterpostsModel::selectedPostNameChanged);
    QSignalSpy activated(model(), &WaterpostsModel::activatedIndexChanged);
    // The list has rows 0 to 2, so 3 is the first row past its end. Besides emitting nothing, the
    // calls must leave the earlier selection of row 1 in place.
    for (int index : {-2, 3, 100}) {
        model()->postSelected(index);
        model()->postActivated(index);
    }
    model()->postActivated(-1);
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(model()->selectedPostName(), "Kvernes light");
    EXPECT_TRUE(model()->isRefreshTimerActive());
}

TEST_F(WaterpostsModelTest, ARefreshWithAnEmptyIdSendsNothing)
{
    model()->sendRefreshPost(L"");
    ASSERT_TRUE(console->app.dispatcher->flush());
    EXPECT_TRUE(sentMarkRequests().empty());
    // The second call proves that the recording works and that a real id is sent, so the empty
    // record above is a result and not a dead capture.
    model()->sendRefreshPost(L"TRV-02");
    ASSERT_TRUE(console->app.dispatcher->flush());
    EXPECT_EQ(sentMarkRequests(), std::vector<std::wstring>{L"TRV-02"});
}

TEST_F(WaterpostsModelTest, TheCredentialsNeverReachTheLogAndAreStoredForTheUserAlone)
{
    model()->setAddress(WaterpostsConsole::kAddress);
    model()->setLogin(WaterpostsConsole::kLogin);
    model()->setPassword("Wr0ng-Guess?");
    model()->connectDataSource();
    ASSERT_TRUE(waitUntil([] { return !model()->isWaterPostConnectionRunning(); }));
    ASSERT_TRUE(console->connect());
    // The stored account comes back, as at the next start.
    model()->setPassword("placeholder");
    model()->initialize();
    ASSERT_TRUE(waitUntil([] { return model()->password() == WaterpostsConsole::kPassword && model()->waterpostsConnect() &&
                                      !model()->isWaterPostConnectionRunning(); }));
    // The capture is live: a payload of the wrong type is logged by the router.
    console->app.dispatcher->inject(9, std::string("not a status"));
    ASSERT_TRUE(console->app.logger->waitForLine("cast error, eventId: 9", 30000));

    const auto lines = console->app.logger->lines();
    // Covers both the accepted and the rejected password, the login and the address. A failing
    // check prints the offending line to show where it was logged.
    for (const auto& line : lines) {
        for (const char* secret : {"Gr33n-Fl4sh!", "Wr0ng-Guess?", "mate-on-watch", "tide.tarnvik.test"}) {
            EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
        }
    }
    const QFileInfo stored(console->app.root.path() + "/waterlevel-account.json");
    ASSERT_TRUE(stored.exists());
    // Masks out the owner's bits and requires the read and write bits for group and others to be
    // all clear. What the owner may do is not checked.
    EXPECT_EQ(stored.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(WaterpostsModelTest, TheNavigationPanelShowsNoDataThenTheActivatedPost)
{
    QQuickWindow* window = WaterpostsConsole::gui()->getQuickWindow(0);
    ASSERT_NE(window, nullptr);
    QList<QQuickItem*> lines;
    ecs_test::collectQuickItems(window->contentItem(), "navWaterLevel", lines);
    ASSERT_FALSE(lines.isEmpty());
    QQuickItem* line = lines.first();
    // Before any post is activated the line has no level to show, so this wait fixes the starting
    // text that the later change is measured against.
    ASSERT_TRUE(waitUntil([line] { return line->property("shownText").toString() == "N/D"; }));

    ASSERT_TRUE(console->connect());
    model()->postActivated(0);
    ASSERT_TRUE(waitUntil([] { return std::isfinite(model()->activatedPostMarkLevel()); }));
    const double level = model()->activatedPostMarkLevel();
    // The altitude of row 0 has two decimals, and altitude plus level has one. A level of 0.55
    // gives "1.25/1.8", with the post's name on the next line.
    const QString expected = QString::number(1.25, 'f', 2) + "/" + QString::number(1.25 + level, 'f', 1) + "\nTarnvik pier";
    EXPECT_TRUE(waitUntil([line, &expected] { return line->property("shownText").toString() == expected; }))
        << line->property("shownText").toString().toStdString() << " != " << expected.toStdString();
    ecs_test::saveScreenshot(window, "waterpost_navigation_line");

    // A post of unknown altitude shows no data.
    model()->setActivatedPostAlt(std::nan(""));
    EXPECT_TRUE(waitUntil([line] { return line->property("shownText").toString() == "N/D"; }));
    // Only warnings that mention the navigation widget count here; other QML warnings do not fail
    // this test.
    EXPECT_TRUE(ecs_test::QmlWarnings::take().filter("NavigationWidget").isEmpty());
}

} // namespace
