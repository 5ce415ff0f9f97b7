#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSignalSpy>
#include <QThread>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ECS/Gui.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesAttributesModel.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesObjectEditorModel.h"
#include "GUI/ManualUpdates/ManualUpdates.h"
#include "GUI/Navtex/NavtexModel.h"
#include "GUI/Navtex/QmlNavtexMessage.h"
#include "GUI/Other/MessagesModel.h"
#include "RouterSubscriber.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "app/App.h"
#include "navtex/NavtexStandIn.h"

using velmora::ecs::App;
using velmora::ecs::gui::NavtexModel;
using velmora::ecs::gui::QmlNavtexMessage;
using platform::NavtexStandIn;
using Operation = NavtexStandIn::Operation;

namespace {

ecs_test::StartedApplication* g_navtexModelApp = nullptr;

// The receiver stand-in, with headers of the test's own where a case needs codes or
// frequencies that no receiver stores.
class HeadersOverride : public INavtex {
public:
    explicit HeadersOverride(std::shared_ptr<NavtexStandIn> real) : real(std::move(real)) {}
    bool deleteMessage(uint32_t id) override { return real->deleteMessage(id); }
    bool markAsRead(uint32_t id) override { return real->markAsRead(id); }
    bool getMessageHeaders(std::vector<velmora::NavtexMessageHeader>& out) override
    {
        if (headers) {
            out = *headers;
            return true;
        }
        return real->getMessageHeaders(out);
    }
    bool getMessage(uint32_t id, velmora::NavtexMessage& out) override { return real->getMessage(id, out); }
    void setFilter(int frequency, const velmora::NavtexFilter& filter) override { real->setFilter(frequency, filter); }
    bool getFilter(int frequency, velmora::NavtexFilter& out) override { return real->getFilter(frequency, out); }
    bool parseCoordinates(const std::string& text, std::vector<QGeoCoordinate>& out) override
    {
        return real->parseCoordinates(text, out);
    }
    std::shared_ptr<NavtexStandIn> real;
    std::optional<std::vector<velmora::NavtexMessageHeader>> headers;
};

// The names of this process's threads, as the system's process lists show them.
QStringList threadNames()
{
    QStringList names;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly)) {
            names << QString::fromUtf8(comm.readAll()).trimmed();
        }
    }
    return names;
}

velmora::NavtexMessageHeader header(uint32_t id, const std::string& code, int frequency = 2, int64_t time = 0)
{
    velmora::NavtexMessageHeader h;
    h.id = id;
    h.code = code;
    h.frequency = frequency;
    h.time = time;
    h.valid = true;
    return h;
}

velmora::NavtexMessage message(const std::string& code, int64_t time, const std::string& body, int frequency = 2)
{
    velmora::NavtexMessage m;
    m.code = code;
    m.frequency = frequency;
    m.time = time;
    m.valid = true;
    m.body = body;
    return m;
}

class NavtexModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_navtexModelApp = new ecs_test::StartedApplication;
        g_navtexModelApp->start();
        router = std::make_shared<ecs_test::RouterSubscriber>();
        g_navtexModelApp->dispatcher->subscribe(router, 1);
    }
    static void TearDownTestSuite()
    {
        App::GetInstance()->setNavtex({});
        delete g_navtexModelApp;
        g_navtexModelApp = nullptr;
        router.reset();
    }
    void SetUp() override
    {
        ASSERT_NE(model(), nullptr);
        ASSERT_TRUE(store.isValid());
        real = std::make_shared<NavtexStandIn>(g_navtexModelApp->dispatcher, g_navtexModelApp->logger);
        ASSERT_TRUE(real->open(store.path() + "/navtex"));
        navtex = std::make_shared<HeadersOverride>(real);
        App::GetInstance()->setNavtex(navtex);
        model()->sortColumn(1, "DateTimeRole", Qt::DescendingOrder);
        for (const QString& f : {"All"}) {
            proxyCall("setTransmitter", f);
            proxyCall("setFrequency", f);
            proxyCall("setSubject", f);
        }
        g_navtexModelApp->logger->clear();
    }
    void TearDown() override
    {
        real->holdParses(false);
        ecs_test::waitUntil([] { return !model()->parsingActive(); });
        App::GetInstance()->setNavtex({});
    }

    static NavtexModel* model() { return App::GetInstance()->GetGui()->m_navtexModel; }
    static QAbstractItemModel* proxy()
    {
        return qobject_cast<QAbstractItemModel*>(model()->getSortFilterProxyModel());
    }
    static void proxyCall(const char* method, const QString& text)
    {
        ASSERT_TRUE(QMetaObject::invokeMethod(model()->getSortFilterProxyModel(), method, Q_ARG(QString, text)));
    }
    static velmora::ecs::gui::ManualUpdatesObjectEditorModel* editor()
    {
        return App::GetInstance()->GetGui()->m_manualUpdates->getManualUpdatesObjectEditorModel();
    }
    // The proxy's rows as the values of the role.
    static QStringList shown(int role)
    {
        QStringList out;
        for (int row = 0; row < proxy()->rowCount(); ++row) {
            out << proxy()->index(row, 0).data(role).toString();
        }
        return out;
    }
    void useHeaders(std::vector<velmora::NavtexMessageHeader> headers)
    {
        navtex->headers = std::move(headers);
        ASSERT_TRUE(model()->refreshHeaders());
    }
    uint32_t add(const std::string& code, int64_t time, const std::string& body = "TEXT", int frequency = 2)
    {
        uint32_t id = 0;
        EXPECT_TRUE(real->addMessage(message(code, time, body, frequency), &id));
        EXPECT_TRUE(g_navtexModelApp->dispatcher->flush());
        return id;
    }
    static int rowOfCode(const QString& code)
    {
        for (int row = 0; row < proxy()->rowCount(); ++row) {
            const QModelIndex index = proxy()->index(row, 0);
            if (index.data(NavtexModel::TransmitterRole).toString() + index.data(NavtexModel::NumberRole).toString() ==
                code) {
                return row;
            }
        }
        return -1;
    }

    QTemporaryDir store;
    std::shared_ptr<NavtexStandIn> real;
    std::shared_ptr<HeadersOverride> navtex;
    static inline std::shared_ptr<ecs_test::RouterSubscriber> router;
};

TEST_F(NavtexModelTest, ThePublishedModelIsTheRootsOne)
{
    QQmlContext* context = App::GetInstance()->GetRootContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->contextProperty("NavtexModel").value<QObject*>(), model());
    EXPECT_TRUE(model()->initialize());
    EXPECT_EQ(model()->columnCount(), 7);
    const auto roles = model()->roleNames();
    EXPECT_EQ(roles.value(257), "IndexRole");
    EXPECT_EQ(roles.value(262), "DateTimeRole");
    EXPECT_EQ(roles.value(264), "UnreadRole");
    EXPECT_EQ(model()->frequencies(), (QStringList{"Not over air", "490 KHz", "518 KHz", "4209.5 KHz"}));
    ASSERT_EQ(model()->subjects().size(), 12);
    EXPECT_EQ(model()->subjects().first(), "Navigational warnings");
    EXPECT_EQ(model()->subjects().last(), "Other navigational warnings");
}

TEST_F(NavtexModelTest, CodesGiveStationSubjectAndNumberTexts)
{
    struct Case {
        std::string code;
        QString station;
        QString subject;
        QString number;
    };
    const std::vector<Case> cases{
        {"AZ00", "A", "No message", "00"},        {"AM01", "A", "Not used", "01"},
        {"AI01", "A", "Not used", "01"},          {"AU01", "A", "Not used", "01"},
        {"AV01", "A", "", "01"},                  {"AY01", "A", "", "01"},
        {"A@01", "A", "", "01"},                  {"A[01", "A", "", "01"},
        {"BL07", "B", "Other navigational warnings", "07"}, {"CD12", "C", "Search and rescue information, etc", "12"},
        {"A", "", "", ""},                        {"", "", "", ""},
        {"AZ0", "", "", ""},
    };
    std::vector<velmora::NavtexMessageHeader> headers;
    for (size_t i = 0; i < cases.size(); ++i) {
        headers.push_back(header(static_cast<uint32_t>(i + 1), cases[i].code));
    }
    useHeaders(headers);
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    for (size_t i = 0; i < cases.size(); ++i) {
        const QModelIndex index = model()->index(static_cast<int>(i), 3);
        EXPECT_EQ(index.data(NavtexModel::IndexRole).toUInt(), i + 1);
        EXPECT_EQ(index.data(NavtexModel::TransmitterRole).toString(), cases[i].station) << cases[i].code;
        EXPECT_EQ(index.data(NavtexModel::SubjectRole).toString(), cases[i].subject) << cases[i].code;
        EXPECT_EQ(index.data(NavtexModel::NumberRole).toString(), cases[i].number) << cases[i].code;
        EXPECT_FALSE(index.data(Qt::DisplayRole).isValid());
    }
    EXPECT_FALSE(model()->index(0, 0).data(NavtexModel::UnreadRole + 1).isValid());
}

TEST_F(NavtexModelTest, TheTimeIsUtcAndStatusAndUnreadAreFlags)
{
    auto h = header(1, "AA01", 2, 1797660000); // 2026-12-19 06:00:00 UTC
    h.valid = false;
    h.unread = true;
    useHeaders({h});
    const QModelIndex index = model()->index(0, 0);
    const QDateTime time = index.data(NavtexModel::DateTimeRole).toDateTime();
    EXPECT_EQ(time.timeSpec(), Qt::UTC);
    EXPECT_EQ(time.toString("hh:mm dd/MM/yyyy"), "06:00 19/12/2026");
    EXPECT_EQ(index.data(NavtexModel::StatusRole), QVariant(false));
    EXPECT_EQ(index.data(NavtexModel::UnreadRole), QVariant(true));
    EXPECT_EQ(index.data(NavtexModel::FrequencyRole).toString(), "518 KHz");
}

TEST_F(NavtexModelTest, FiltersContainTheirTextAndAllPassesEverything)
{
    useHeaders({header(1, "AA01", 2), header(2, "BI02", 1), header(3, "BM03", 3), header(4, "CU04", 0),
                header(5, "DE05", 7), header(6, "BV06", 2)});
    QAbstractItemModelTester tester(proxy(), QAbstractItemModelTester::FailureReportingMode::Warning);
    // Before any choice (empty texts) and with "All" everything shows.
    EXPECT_EQ(proxy()->rowCount(), 6);
    proxyCall("setTransmitter", "");
    proxyCall("setFrequency", "");
    proxyCall("setSubject", "");
    EXPECT_EQ(proxy()->rowCount(), 6);

    // Frequency 7 has an empty text: only "All" shows it.
    EXPECT_EQ(model()->index(4, 0).data(NavtexModel::FrequencyRole).toString(), "");
    for (const QString& frequency : model()->frequencies()) {
        proxyCall("setFrequency", frequency);
        EXPECT_EQ(rowOfCode("D05"), -1) << frequency.toStdString();
    }
    proxyCall("setFrequency", "All");
    EXPECT_NE(rowOfCode("D05"), -1);

    // "Not used" takes I and M to U alike.
    proxyCall("setSubject", "Not used");
    QStringList numbers = shown(NavtexModel::NumberRole);
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{"02", "03", "04"}));
    proxyCall("setTransmitter", "B");
    numbers = shown(NavtexModel::NumberRole);
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{"02", "03"}));
    proxyCall("setFrequency", "490 KHz");
    EXPECT_EQ(shown(NavtexModel::NumberRole), (QStringList{"02"}));
    proxyCall("setTransmitter", "All");
    proxyCall("setFrequency", "All");
    proxyCall("setSubject", "All");
    EXPECT_EQ(proxy()->rowCount(), 6);
}

TEST_F(NavtexModelTest, NewestFirstAtTheStartAndSortingByColumns)
{
    add("AA01", 1000);
    add("BA02", 3000);
    add("CA03", 2000);
    ASSERT_TRUE(model()->refreshHeaders());
    EXPECT_EQ(shown(NavtexModel::NumberRole), (QStringList{"02", "03", "01"}));
    model()->sortColumn(2, "TransmitterRole", Qt::DescendingOrder);
    EXPECT_EQ(shown(NavtexModel::TransmitterRole), (QStringList{"C", "B", "A"}));
    model()->sortColumn(1, "DateTimeRole", Qt::AscendingOrder);
    EXPECT_EQ(shown(NavtexModel::NumberRole), (QStringList{"01", "03", "02"}));
    // A role the model does not know gives no row a value: the order stays as it was.
    model()->sortColumn(1, "NoSuchRole", Qt::DescendingOrder);
    EXPECT_EQ(shown(NavtexModel::NumberRole), (QStringList{"01", "03", "02"}));
}

TEST_F(NavtexModelTest, DeleteAllDeletesAlsoWhatTheFilterHides)
{
    add("AA01", 1000);
    add("BA02", 2000);
    add("CE03", 3000);
    ASSERT_TRUE(model()->refreshHeaders());
    proxyCall("setTransmitter", "B");
    EXPECT_EQ(proxy()->rowCount(), 1);
    model()->deleteAll();
    EXPECT_EQ(real->messageCount(), 0u);
    EXPECT_EQ(model()->rowCount(), 0);
}

TEST_F(NavtexModelTest, DeletingOneMessageUsesTheRowTheUserSees)
{
    const uint32_t first = add("AA01", 1000);
    add("BA02", 2000);
    ASSERT_TRUE(model()->refreshHeaders());
    // Newest first: row 1 is the older message.
    ASSERT_TRUE(model()->removeMessage(1));
    std::vector<velmora::NavtexMessageHeader> left;
    real->getMessageHeaders(left);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].id, first);
    EXPECT_EQ(model()->rowCount(), 1);

    real->failNext(Operation::DeleteMessage);
    EXPECT_FALSE(model()->removeMessage(0));
    EXPECT_TRUE(g_navtexModelApp->logger->contains("failed to delete message"));
    EXPECT_FALSE(model()->removeMessage(5));
    EXPECT_EQ(real->messageCount(), 1u);
}

TEST_F(NavtexModelTest, AFailedDeleteAllIsLoggedWithItsIdAndTheRestGoes)
{
    const uint32_t first = add("AA01", 1000);
    add("BA02", 2000);
    ASSERT_TRUE(model()->refreshHeaders());
    real->failNext(Operation::DeleteMessage);
    model()->deleteAll();
    EXPECT_TRUE(g_navtexModelApp->logger->contains("failed to delete message" + std::to_string(first)));
    EXPECT_EQ(real->messageCount(), 1u);
    EXPECT_EQ(model()->rowCount(), 1);
}

TEST_F(NavtexModelTest, AFailedMarkAsReadStillOpensAndKeepsTheDot)
{
    add("AA01", 1000, "LIGHT UNLIT");
    ASSERT_TRUE(model()->refreshHeaders());
    QSignalSpy loaded(model(), &NavtexModel::messageLoaded);
    real->failNext(Operation::MarkAsRead);
    ASSERT_TRUE(model()->loadMessage(0));
    EXPECT_EQ(loaded.count(), 1);
    auto* read = qobject_cast<QmlNavtexMessage*>(model()->getReadMessage());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->messageBody(), "LIGHT UNLIT");
    EXPECT_EQ(read->messageCode(), "AA01");
    EXPECT_TRUE(g_navtexModelApp->logger->contains("failed to mark message as read"));
    ASSERT_TRUE(model()->refreshHeaders());
    EXPECT_TRUE(proxy()->index(0, 0).data(NavtexModel::UnreadRole).toBool());
    // Opened again, it is read.
    ASSERT_TRUE(model()->loadMessage(0));
    ASSERT_TRUE(model()->refreshHeaders());
    EXPECT_FALSE(proxy()->index(0, 0).data(NavtexModel::UnreadRole).toBool());
}

TEST_F(NavtexModelTest, AFailedGetMessageLeavesAnEmptyMessage)
{
    add("AA01", 1000, "BODY");
    ASSERT_TRUE(model()->refreshHeaders());
    real->failNext(Operation::GetMessage);
    EXPECT_FALSE(model()->loadMessage(0));
    EXPECT_TRUE(g_navtexModelApp->logger->contains("failed to get navtex message"));
    auto* read = qobject_cast<QmlNavtexMessage*>(model()->getReadMessage());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->messageBody(), "");
}

TEST_F(NavtexModelTest, AFailedHeaderReadGivesAnEmptyTable)
{
    add("AA01", 1000);
    ASSERT_TRUE(model()->refreshHeaders());
    real->failNext(Operation::GetMessageHeaders);
    EXPECT_TRUE(model()->refreshHeaders());
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_TRUE(g_navtexModelApp->logger->contains("failed to get navtex message headers"));
}

TEST_F(NavtexModelTest, FiltersPerFrequencyReadBack)
{
    ASSERT_TRUE(model()->setFilters(2, "AB", "AD"));
    velmora::NavtexFilter filter;
    ASSERT_TRUE(real->getFilter(2, filter));
    EXPECT_EQ(filter.transmitters, (std::list<char>{'A', 'B'}));
    EXPECT_EQ(filter.subjects, (std::list<char>{'A', 'D'}));
    EXPECT_EQ(model()->getFilters(2), (QStringList{"AB", "AD"}));
    // A letter beyond Latin-1 becomes byte 0.
    ASSERT_TRUE(model()->setFilters(1, QString("A") + QChar(0x0416), "E"));
    ASSERT_TRUE(real->getFilter(1, filter));
    EXPECT_EQ(filter.transmitters, (std::list<char>{'A', '\0'}));
    real->failNext(Operation::GetFilter);
    EXPECT_TRUE(model()->getFilters(2).isEmpty());
    EXPECT_TRUE(g_navtexModelApp->logger->contains("failed to get filter"));
}

TEST_F(NavtexModelTest, WithoutTheModuleNothingChanges)
{
    add("AA01", 1000);
    ASSERT_TRUE(model()->refreshHeaders());
    App::GetInstance()->setNavtex({});
    EXPECT_FALSE(model()->refreshHeaders());
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_FALSE(model()->loadMessage(0));
    EXPECT_FALSE(model()->removeMessage(0));
    EXPECT_FALSE(model()->setFilters(1, "A", "A"));
    EXPECT_TRUE(model()->getFilters(1).isEmpty());
    model()->deleteAll();
    EXPECT_EQ(g_navtexModelApp->logger->count("navtex is nullptr"), 6);
    EXPECT_EQ(real->messageCount(), 1u);
}

// An area class is being edited, the message with four positions is read.
class NavtexHandOverTest : public NavtexModelTest {
protected:
    void SetUp() override
    {
        NavtexModelTest::SetUp();
        editor()->clear();
        editor()->loadObjectTemplate("Mariners Objects", "Area");
        ASSERT_EQ(editor()->getCurrGeometryType(), 4);
        add("LA21", 1000,
            "SURVEY IN AREA BOUNDED BY\n59-51.5N 010-40.0E, 59-51.5N 010-43.0E,\n59-53.0N 010-43.0E, 59-53.0N 010-40.0E.");
        add("LE12", 2000, "SOUTHWEST 4 TO 5. RAIN.");
        ASSERT_TRUE(model()->refreshHeaders());
    }
    void TearDown() override
    {
        editor()->btnCancelClicked();
        editor()->clear();
        NavtexModelTest::TearDown();
    }
    std::vector<QGeoCoordinate> points() const { return editor()->masterObject().geometry.points; }
};

TEST_F(NavtexHandOverTest, TheFourPositionsBecomeTheArea)
{
    ASSERT_TRUE(model()->loadMessage(rowOfCode("L21")));
    QSignalSpy changed(model(), &NavtexModel::parsingActiveChanged);
    ASSERT_TRUE(model()->parseCoordsToUO());
    EXPECT_TRUE(model()->parsingActive());
    ASSERT_TRUE(ecs_test::waitUntil([] { return !model()->parsingActive(); }));
    EXPECT_EQ(changed.count(), 2);
    const auto area = points();
    ASSERT_EQ(area.size(), 4u);
    EXPECT_NEAR(area[0].latitude(), 59.0 + 51.5 / 60, 1e-9);
    EXPECT_NEAR(area[2].longitude(), 10.0 + 43.0 / 60, 1e-9);
    auto* read = qobject_cast<QmlNavtexMessage*>(model()->getReadMessage());
    EXPECT_EQ(read->parsedCoordinates().size(), 4);
}

TEST_F(NavtexHandOverTest, ASecondPressWhileParsingStartsNoParse)
{
    ASSERT_TRUE(model()->loadMessage(rowOfCode("L21")));
    real->holdParses(true);
    ASSERT_TRUE(model()->parseCoordsToUO());
    EXPECT_FALSE(model()->parseCoordsToUO());
    ASSERT_TRUE(ecs_test::waitUntil([this] { return real->parseCalls() == 1; }));
    // The job runs on a pool thread named for it (the system keeps 15 characters).
    EXPECT_TRUE(threadNames().contains(QString(NavtexModel::kParseThreadName).left(15)));
    real->holdParses(false);
    ASSERT_TRUE(ecs_test::waitUntil([] { return !model()->parsingActive(); }));
    EXPECT_EQ(real->parseCalls(), 1);
    EXPECT_EQ(points().size(), 4u);
}

TEST_F(NavtexHandOverTest, NoPositionsSayNoneWereRecognisedAndTheButtonComesBack)
{
    ASSERT_TRUE(model()->loadMessage(rowOfCode("L12")));
    QSignalSpy info(model(), &NavtexModel::showInfo);
    std::vector<QThread*> deliveredOn;
    auto connection = QObject::connect(model(), &NavtexModel::parsingActiveChanged,
                                       [&deliveredOn] { deliveredOn.push_back(QThread::currentThread()); });
    ASSERT_TRUE(model()->parseCoordsToUO());
    ASSERT_TRUE(ecs_test::waitUntil([] { return !model()->parsingActive(); }));
    QObject::disconnect(connection);
    ASSERT_EQ(deliveredOn.size(), 2u);
    EXPECT_EQ(deliveredOn.back(), model()->thread());
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.first().first().toString(), "There are no recognized coordinates");
    EXPECT_TRUE(points().empty());
    // A failed parse and a module gone on the way lower the flag all the same.
    real->failNext(Operation::ParseCoordinates);
    ASSERT_TRUE(model()->parseCoordsToUO());
    ASSERT_TRUE(ecs_test::waitUntil([] { return !model()->parsingActive(); }));
    real->holdParses(true);
    ASSERT_TRUE(model()->parseCoordsToUO());
    App::GetInstance()->setNavtex({});
    navtex.reset();
    real->holdParses(false);
    ASSERT_TRUE(ecs_test::waitUntil([] { return !model()->parsingActive(); }));
    EXPECT_EQ(info.count(), 3);
}

TEST_F(NavtexHandOverTest, TheModuleGoneBeforeTheJobStartsStillLowersTheFlag)
{
    ASSERT_TRUE(model()->loadMessage(rowOfCode("L21")));
    App::GetInstance()->setNavtex({});
    navtex.reset();
    ASSERT_TRUE(model()->parseCoordsToUO());
    ASSERT_TRUE(ecs_test::waitUntil([] { return !model()->parsingActive(); }));
    EXPECT_TRUE(g_navtexModelApp->logger->waitForLine("navtex is nullptr", 10000));
    EXPECT_TRUE(points().empty());
}

TEST_F(NavtexHandOverTest, AnEditedTextIsParsedInsteadOfTheBodyUntilTheNextOpen)
{
    ASSERT_TRUE(model()->loadMessage(rowOfCode("L12")));
    model()->setEditedText("WRECK 59-52.0N 010-41.0E");
    ASSERT_TRUE(model()->parseCoordsToUO());
    ASSERT_TRUE(ecs_test::waitUntil([] { return !model()->parsingActive(); }));
    ASSERT_EQ(points().size(), 1u);
    EXPECT_NEAR(points()[0].latitude(), 59.0 + 52.0 / 60, 1e-9);
    // Opening a message forgets the edit: its own body is parsed.
    ASSERT_TRUE(model()->loadMessage(rowOfCode("L21")));
    ASSERT_TRUE(model()->parseCoordsToUO());
    ASSERT_TRUE(ecs_test::waitUntil([] { return !model()->parsingActive(); }));
    EXPECT_EQ(points().size(), 5u);
}

TEST_F(NavtexHandOverTest, InformationIsAddedOnceThenReportedAsUnavailable)
{
    ASSERT_TRUE(model()->loadMessage(rowOfCode("L12")));
    auto* attributes = editor()->getObjectAttributesModel();
    ASSERT_TRUE(attributes->availableAttributes().contains("Information"));
    QSignalSpy info(model(), &NavtexModel::showInfo);
    ASSERT_TRUE(model()->infoToUO());
    EXPECT_FALSE(attributes->availableAttributes().contains("Information"));
    QString value;
    for (int row = 0; row < attributes->rowCount(); ++row) {
        const QModelIndex index = attributes->index(row);
        if (index.data(velmora::ecs::gui::ManualUpdatesAttributesModel::AttrNameRole).toString() == "Information") {
            value = index.data(velmora::ecs::gui::ManualUpdatesAttributesModel::DataRole).toList().value(0).toString();
        }
    }
    EXPECT_EQ(value, "SOUTHWEST 4 TO 5. RAIN.");
    EXPECT_FALSE(model()->infoToUO());
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.first().first().toString(), "The user object has no information attribute");
}

// Event 70 from the dispatcher's thread: the notice, then the refresh on the GUI thread while
// both models are checked.
TEST_F(NavtexModelTest, ArrivalsRefreshTheListOnTheGuiThread)
{
    ASSERT_TRUE(model()->refreshHeaders());
    QAbstractItemModelTester modelTester(model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    QAbstractItemModelTester proxyTester(proxy(), QAbstractItemModelTester::FailureReportingMode::Warning);
    std::vector<QThread*> resetOn;
    auto connection = QObject::connect(model(), &QAbstractItemModel::modelReset,
                                       [&resetOn] { resetOn.push_back(QThread::currentThread()); });
    const auto* messages = App::GetInstance()->GetGui()->m_messagesModel;
    const size_t before = messages->timedMessages().size();
    std::thread receiver([this] {
        for (int i = 0; i < 20; ++i) {
            real->addMessage(message("A" + std::string(1, char('A' + i % 12)) + (i < 10 ? "0" : "") + std::to_string(i),
                                     1000 + i, "TEXT"));
        }
    });
    receiver.join();
    ASSERT_TRUE(ecs_test::waitUntil([] { return model()->rowCount() == 20 && proxy()->rowCount() == 20; }));
    ASSERT_TRUE(g_navtexModelApp->dispatcher->flush());
    ASSERT_TRUE(ecs_test::waitUntil([&] { return resetOn.size() >= 20; }));
    QObject::disconnect(connection);
    for (QThread* thread : resetOn) {
        EXPECT_EQ(thread, model()->thread());
    }
    EXPECT_EQ(shown(NavtexModel::NumberRole).first(), "19");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return messages->timedMessages().size() >= before + 1; }));
    EXPECT_EQ(messages->timedMessages().back().text, "NAVTEX message received");
    EXPECT_EQ(messages->timedMessages().back().lifeSeconds, 15);
}

// The edition's root logs the missing model only when it could not be made.
class WindowlessEditionGui : public velmora::ecs::gui::Gui {
public:
    bool initializeWindow(QQmlApplicationEngine*) override { return true; }
};

TEST_F(NavtexModelTest, TheRootLogsTheModelOnlyWhenItCouldNotBeCreated)
{
    {
        WindowlessEditionGui root;
        QQmlApplicationEngine engine;
        g_navtexModelApp->logger->clear();
        ASSERT_TRUE(root.initialize(&engine));
        EXPECT_FALSE(g_navtexModelApp->logger->contains("Failed create NavtexModel"));
        EXPECT_EQ(engine.rootContext()->contextProperty("NavtexModel").value<QObject*>(), root.m_navtexModel);
        std::vector<std::string> order;
        velmora::ecs::gui::GuiBase::setModelInitialisationObserver(
            [&order](const char* name) { order.emplace_back(name); });
        root.postInitialize();
        velmora::ecs::gui::GuiBase::setModelInitialisationObserver({});
        // The edition's models come first, the NAVTEX model after the access points.
        const auto navtex = std::find(order.begin(), order.end(), "NavtexModel");
        ASSERT_NE(navtex, order.end());
        const auto firstOfTheRoot = std::find(order.begin(), order.end(), "SARModel");
        EXPECT_LT(navtex - order.begin(), firstOfTheRoot - order.begin());
        const auto accessPoints = std::find(order.begin(), order.end(), "AccessPointModel");
        if (accessPoints != order.end()) {
            EXPECT_LT(accessPoints - order.begin(), navtex - order.begin());
        }
    }
    velmora::ecs::gui::GuiBase::setModelCreationCheck([](const char* name) { return std::string(name) != "NavtexModel"; });
    WindowlessEditionGui root;
    velmora::ecs::gui::GuiBase::setModelCreationCheck({});
    EXPECT_EQ(root.m_navtexModel, nullptr);
    QQmlApplicationEngine engine;
    g_navtexModelApp->logger->clear();
    ASSERT_TRUE(root.initialize(&engine));
    EXPECT_TRUE(g_navtexModelApp->logger->contains("Failed create NavtexModel"));
    EXPECT_FALSE(engine.rootContext()->contextProperty("NavtexModel").isValid());
}

} // namespace
