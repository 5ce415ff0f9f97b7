#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTime>

#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Other/MessagesModel.h"
#include "GUI/Senc/SACertsModel.h"
#include "GUI/Senc/sencwidgetmodel.h"
#include "ManualTimeSource.h"
#include "NavData/CertificatesWatcher.h"
#include "NavData/CertificatesWatcherClock.h"
#include "EventProcessorBase/EventProcessorEcs.h"
#include "RouterSubscriber.h"
#include "event_dispatch/IEventHandler.h"
#include "Settings/EcsSettings.h"
#include "StartedApplication.h"
#include "StatusMessages.h"
#include "TestUtils.h"
#include "app/App.h"
#include "logbook/LogbookStandIn.h"
#include <QTemporaryDir>
#include "managers/SencManagerStandIn.h"

using velmora::ecs::App;
using velmora::ecs::CertificatesWatcher;

namespace {

// Lives from before the first case of the suite until after its last one; the static helpers of
// the fixture dereference it without a check.
ecs_test::StartedApplication* g_sACertsModelApp = nullptr;

constexpr int64_t kDay = 86400000;

// Times are milliseconds since 1970. The name is narrowed character by character to make the
// engine bytes, so it should be plain ASCII.
SACertificate certificate(const std::wstring& name, int64_t start, int64_t end, bool iho)
{
    SACertificate c;
    c.name = name;
    c.engineBytes1 = QByteArray::fromStdString(std::string(name.begin(), name.end()));
    c.start = start;
    c.end = end;
    c.isIHO = iho;
    return c;
}

Permit permit(const std::wstring& cell, const std::wstring& source, int64_t expiry)
{
    return Permit{cell, source, expiry};
}

// Noon local time keeps the calendar day well clear of midnight, so the expected date texts hold
// in whatever time zone the tests run.
int64_t day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch(); }

// The application outlives each case while the fixture object does not, so whatever a case hands
// to the application must be taken back or live longer than the fixture.
class SACertsModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_sACertsModelApp = new ecs_test::StartedApplication;
        g_sACertsModelApp->start();
    }
    static void TearDownTestSuite()
    {
        delete g_sACertsModelApp;
        g_sACertsModelApp = nullptr;
    }
    void SetUp() override
    {
        // GoogleTest skips the body of a case whose SetUp fails fatally, which is why the cases
        // use model() without a check.
        ASSERT_NE(model(), nullptr);
        centre()->setTimeSource(&clock);
        // Dates as "dd.MM.yyyy".
        App::GetInstance()->ecsSettings()->setSetting(velmora::ecs::settings::EcsSettings::UNITS_DATE_FORMAT, 0, false);
        // Each case starts from an empty store.
        std::vector<SACertificate> certificates;
        // The engine fills a separate list, so deleting from the store does not disturb the loop
        // over it.
        senc().getCertificates(certificates);
        for (const auto& c : certificates) {
            SACertInstallationResults r;
            senc().deleteCertificate(c, r);
        }
        std::vector<Permit> permits;
        senc().getPermits(permits);
        PermitInstallationResults r;
        senc().deletePermits(permits, r);
        // The model keeps lists of its own and some cases fill it without the store, so emptying
        // the store alone would not be enough.
        model()->setCertsInstalled({});
        model()->setPermitesInstalled({});
        // Comes last, since the clean-up above goes through the engine too and would otherwise be
        // counted among the calls of the case.
        g_sACertsModelApp->sdk->callLog()->clear();
    }
    // The clock is a member of the fixture and dies with it, while the centre lives on and must
    // not keep the pointer.
    void TearDown() override { centre()->setTimeSource(nullptr); }

    static velmora::ecs::gui::SencWidgetModel* centre() { return App::GetInstance()->GetGui()->m_sencWidgetModel; }
    static SACertsModel* model() { return centre()->GetSACertsModel(); }
    static platform::SencManagerStandIn& senc() { return *g_sACertsModelApp->sdk->sdkManager()->sencManager(); }
    static velmora::ecs::gui::MessagesModel* messages() { return App::GetInstance()->GetGui()->m_messagesModel; }
    // Entries carry their arguments, as in "SencManager::deletePermits(2)", so a bare method name
    // used as the prefix finds the calls whatever was passed.
    static std::vector<std::string> calls(const std::string& prefix)
    {
        return g_sACertsModelApp->sdk->callLog()->entriesStartingWith(prefix);
    }

    // Stands still until a case advances it, which makes expiry testable to the millisecond.
    ecs_test::ManualTimeSource clock{QDateTime(QDate(2030, 6, 1), QTime(11, 30), Qt::LocalTime)};
};

TEST_F(SACertsModelTest, LinesOfCertificatesAndPermits)
{
    model()->setCertsInstalled({certificate(L"IHO", day(2024, 1, 2), day(2031, 3, 4), true),
                                certificate(L"PRIMAR", day(2025, 5, 6), day(2030, 7, 8), false)});
    EXPECT_EQ(model()->certsInstalledList(),
              (QStringList{"IHO SA Certificate IHO begin: 02.01.2024 end: 04.03.2031",
                           "Non IHO SA Certificate PRIMAR begin: 06.05.2025 end: 08.07.2030"}));
    // The middle permit ends exactly at the clock's time, which pins the border: an expiry equal
    // to now already reads as expired.
    const int64_t now = clock.now().toMSecsSinceEpoch();
    model()->setPermitesInstalled({permit(L"ABCD1234", L"XY", day(2030, 3, 1)), permit(L"ABCD1235", L"XY", now),
                                   permit(L"ABCD1236", L"ZZ", day(2031, 3, 1))});
    EXPECT_EQ(model()->permitsInstalledList(),
              (QStringList{"ABCD1234 | source:XY | expired", "ABCD1235 | source:XY | expired",
                           "ABCD1236 | source:ZZ | expires: 01.03.2031"}));
}

TEST_F(SACertsModelTest, EqualListChangesNothingEvenAfterADateFormatChange)
{
    auto* settings = App::GetInstance()->ecsSettings();
    ASSERT_NE(settings, nullptr);
    const std::vector<SACertificate> list{certificate(L"IHO", day(2024, 1, 2), day(2031, 3, 4), true)};
    model()->setCertsInstalled(list);
    const QStringList before = model()->certsInstalledList();
    QSignalSpy spy(model(), &SACertsModel::certsInstalledListChanged);
    // The format changes between two settings of the list, so rebuilt lines would show it. The
    // lines staying as they were proves that an equal list is dropped before any text is made.
    settings->setSetting(velmora::ecs::settings::EcsSettings::UNITS_DATE_FORMAT, 1, false);
    std::vector<SACertificate> same = list;
    same[0].engineText = L"other note";
    // The engine text differs here, yet the list still counts as equal: that field does not take
    // part in the comparison.
    model()->setCertsInstalled(same);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(model()->certsInstalledList(), before);
    // A different list takes the new format.
    same[0].end = day(2032, 3, 4);
    model()->setCertsInstalled(same);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(model()->certsInstalledList(), QStringList{"IHO SA Certificate IHO begin: 2024.01.02 end: 2032.03.04"});
}

TEST_F(SACertsModelTest, DeletingTheLastCertificateEmptiesTheList)
{
    const SACertificate only = certificate(L"IHO", day(2024, 1, 2), day(2031, 3, 4), true);
    // The deletion goes through the engine, so its store needs the same certificate as the model.
    ASSERT_TRUE(senc().putCertificates({only}));
    model()->setCertsInstalled({only});
    QSignalSpy deleted(model(), &SACertsModel::certificateDeleted);
    QSignalSpy info(model(), &SACertsModel::showDeletedCertPermInfo);
    model()->deleteCert(0);
    EXPECT_EQ(deleted.count(), 1);
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info[0][0].toString(), "Certificate IHO deleted successfully.");
    EXPECT_TRUE(model()->certsInstalledList().isEmpty());
}

TEST_F(SACertsModelTest, CertificateRowsOutOfRangeAndRefusals)
{
    const SACertificate only = certificate(L"IHO", day(2024, 1, 2), day(2031, 3, 4), true);
    ASSERT_TRUE(senc().putCertificates({only}));
    model()->setCertsInstalled({only});
    QSignalSpy deleted(model(), &SACertsModel::certificateDeleted);
    QSignalSpy info(model(), &SACertsModel::showDeletedCertPermInfo);
    // With one certificate the valid row is 0, so these are the nearest rows on either side of it.
    for (int row : {-1, 1}) {
        model()->deleteCert(row);
    }
    // A refusal of the engine does not reach the centre either.
    senc().failNext("deleteCertificate");
    model()->deleteCert(0);
    EXPECT_EQ(deleted.count(), 0);
    // Two rows out of range and one refusal by the engine give three notices with the same text.
    ASSERT_EQ(info.count(), 3);
    for (const auto& args : info) {
        EXPECT_EQ(args[0].toString(), "Failed to delete certificate");
    }
    // The one call is the refused deletion; the rows out of range were turned away before the
    // engine was asked.
    EXPECT_EQ(calls("SencManager::deleteCertificate").size(), 1u);
    EXPECT_EQ(model()->certsInstalledList().size(), 1);
}

TEST_F(SACertsModelTest, DeleteExpiredWithNoneExpiredAsksWithAnEmptyList)
{
    const int64_t now = clock.now().toMSecsSinceEpoch();
    // One permit ends now and the other a day later, so neither has an expiry earlier than the
    // clock.
    const std::vector<Permit> permits{permit(L"ABCD1234", L"XY", now), permit(L"ABCD1236", L"ZZ", now + kDay)};
    ASSERT_TRUE(senc().putPermits(permits));
    model()->setPermitesInstalled(permits);
    QSignalSpy info(model(), &SACertsModel::showDeletedCertPermInfo);
    QSignalSpy deleted(model(), &SACertsModel::permitDeleted);
    // The permit ending at this very millisecond reads "expired" but is not yet deleted.
    model()->deleteExpiredPermits();
    // The number in brackets is how many permits were passed. The engine is asked even with none,
    // and the user gets the ordinary success text.
    EXPECT_EQ(calls("SencManager::deletePermits"), std::vector<std::string>{"SencManager::deletePermits(0)"});
    EXPECT_EQ(deleted.count(), 1);
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info[0][0].toString(), "Selected permits deleted successfully");
    EXPECT_EQ(model()->permitsInstalledList().size(), 2);

    // One millisecond on, the first permit's expiry lies before now and it is deleted. The second
    // ends on 2 June at 11:30 and stays.
    clock.advance(1);
    model()->deleteExpiredPermits();
    EXPECT_EQ(calls("SencManager::deletePermits").back(), "SencManager::deletePermits(1)");
    EXPECT_EQ(model()->permitsInstalledList(), QStringList{"ABCD1236 | source:ZZ | expires: 02.06.2030"});
}

TEST_F(SACertsModelTest, DeleteSelectedSkipsRowsOutOfRange)
{
    const int64_t now = clock.now().toMSecsSinceEpoch();
    const std::vector<Permit> permits{permit(L"A1", L"XY", now + kDay), permit(L"A2", L"XY", now + kDay),
                                      permit(L"A3", L"XY", now + kDay)};
    ASSERT_TRUE(senc().putPermits(permits));
    model()->setPermitesInstalled(permits);
    QSignalSpy info(model(), &SACertsModel::showDeletedCertPermInfo);
    // Valid rows are 0 to 2, so -1 and 3 miss by one. The text "x" matters because a plain
    // QVariant conversion to a number yields 0, which would delete the first permit.
    const std::vector<std::pair<QVariantList, QString>> cases{
        {{}, "Select permits for delete"},
        {{-1, 3, "x"}, "Select permits for delete"},
    };
    for (const auto& [rows, text] : cases) {
        model()->deletePermit(rows);
        ASSERT_FALSE(info.isEmpty());
        // Taking the notice off the spy keeps the next round from passing on an old one.
        EXPECT_EQ(info.takeLast()[0].toString(), text);
    }
    EXPECT_TRUE(calls("SencManager::deletePermits").empty());

    // Row 7 is dropped and the other two go in a single call. They are given out of order, and the
    // permit between them has to survive.
    model()->deletePermit({7, 2, 0});
    EXPECT_EQ(calls("SencManager::deletePermits"), std::vector<std::string>{"SencManager::deletePermits(2)"});
    EXPECT_EQ(model()->permitsInstalledList().size(), 1);
    EXPECT_TRUE(model()->permitsInstalledList()[0].startsWith("A2 |"));
}

TEST_F(SACertsModelTest, FailedPermitDeletionStillReachesTheCentre)
{
    QTemporaryDir dir;
    // The centre writes the outcome of a deletion to the logbook, so the record read back below is
    // the proof that a failure was passed on to it.
    auto logbook = std::make_shared<platform::LogbookStandIn>(dir.path() + "/logbook");
    App::GetInstance()->setLogBook(logbook);
    const std::vector<Permit> permits{permit(L"A1", L"XY", day(2031, 1, 1))};
    model()->setPermitesInstalled(permits); // not in the engine's store: refused
    QSignalSpy info(model(), &SACertsModel::showDeletedCertPermInfo);
    model()->deletePermit({0});
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info[0][0].toString(), "An error occurred while deleting permits");
    std::vector<LogRecordEncInstall> records;
    uint64_t count = 0;
    EXPECT_TRUE(logbook->selectEncInstall(0, UINT64_MAX, 1, 1, records, count));
    // Taken back before the assertions that follow, because a failing ASSERT returns at once and
    // would leave the application with a logbook whose directory is being removed.
    App::GetInstance()->setLogBook({});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].action, 4);
    // The record text is a JSON object whose "results" array holds one line per entry. Anything
    // malformed ends up as an empty array, which the check on emptiness catches.
    const QJsonArray lines =
        QJsonDocument::fromJson(QByteArray::fromStdString(records[0].text)).object().value("results").toArray();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last().toString(), "Cell Permit A1 Source XY has not been deleted.");
}

TEST_F(SACertsModelTest, ExpiryNoticesBecomeMessagesForFifteenSeconds)
{
    CertificatesWatcher* watcher = App::GetInstance()->certificatesWatcher();
    ASSERT_NE(watcher, nullptr);
    ecs_test::removeStatusIndicationMessages(messages());
    const std::vector<std::pair<CertificatesWatcher::CertificateStatus, QString>> cases{
        {CertificatesWatcher::Expired, "SA Certificate XY expired"},
        {CertificatesWatcher::ExpiresIn30Days, "SA Certificate XY will expire in less than 30 days"},
        {CertificatesWatcher::ExpiresIn7Days, "SA Certificate XY will expire in less than 7 days"},
        {CertificatesWatcher::ExpiresIn24Hours, "SA Certificate XY will expire in less than 24 hours"},
    };
    for (const auto& [status, text] : cases) {
        // Emitting the watcher's own signal skips its clock and its checks, so this covers just
        // the step from a notice to a message.
        emit watcher->notification(certificate(L"XY", 0, 1, true), status);
        // The text is captured through an initializer because a structured binding cannot be
        // captured directly by a lambda before C++20.
        ASSERT_TRUE(ecs_test::waitUntil([&text = text] {
            const auto& timed = messages()->timedMessages();
            return !timed.empty() && timed.back().text == text;
        }));
        EXPECT_EQ(messages()->timedMessages().back().lifeSeconds, 15);
    }
}

} // namespace

namespace {

// The chart engine announces the new certificate with event 41; the router wakes the watcher,
// whose first check announces the stage whatever the hour.
TEST_F(SACertsModelTest, CertificateEndingInFiveDaysIsAnnouncedEndToEnd)
{
    // 11:30 local: inside the hour before noon, when the 7-day stage is announced.
    struct HalfPastEleven : velmora::ecs::CertificatesWatcherClock {
        // Taken once, so the time stands still, and on today's date, unlike the fixture's clock,
        // which is set in 2030.
        int64_t at = QDateTime(QDate::currentDate(), QTime(11, 30), Qt::LocalTime).toMSecsSinceEpoch();
        int64_t nowMs() const override { return at; }
    };
    // Static because the watcher keeps the pointer after the case has ended. The name hides the
    // fixture's clock, which still drives the centre.
    static HalfPastEleven clock;
    App::GetInstance()->certificatesWatcher()->setClock(&clock);
    // Routed from here on: the last case of the suite.
    static auto router = std::make_shared<ecs_test::RouterSubscriber>();
    // The router is static as well, since it stays subscribed until the application goes.
    // Subscribing comes before the certificate is stored, so that its event finds the router in
    // place.
    g_sACertsModelApp->dispatcher->subscribe(router, 0);
    ecs_test::removeStatusIndicationMessages(messages());
    const int64_t now = clock.at;
    // Five days to the end is under the 7-day limit but over the 24-hour one, so the 7-day text is
    // the one expected.
    ASSERT_TRUE(senc().putCertificates({certificate(L"FIVE", now - 300 * kDay, now + 5 * kDay, true)}));
    // The whole list is searched, not just its last entry, as other notices may arrive in between.
    ASSERT_TRUE(ecs_test::waitUntil(
        [] {
            for (const auto& message : messages()->timedMessages()) {
                if (message.text == "SA Certificate FIVE will expire in less than 7 days") {
                    return message.lifeSeconds == 15;
                }
            }
            return false;
        },
        10000));
    EXPECT_TRUE(App::GetInstance()->certificatesWatcher()->isRunning());
}

} // namespace
