#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "EventProcessorBase/EventProcessorEcs.h"
#include "GUI/Alerts/alertsmodel.h"
#include "GUI/GuiBase.h"
#include "RouterSubscriber.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "QmlWarnings.h"
#include "TestUtils.h"
#include "QuickPageHelpers.h"
#include "app/App.h"
#include "bam/AlertsManagerStandIn.h"
#include "event_dispatch/IEventHandler.h"

using namespace velmora::bam;
using velmora::ecs::App;
using velmora::ecs::gui::AlertModel;
using velmora::ecs::settings::EcsSettings;

namespace {


ecs_test::StartedApplication* g_alertsPagesApp = nullptr;
std::shared_ptr<platform::AlertsManagerStandIn> g_alerts;
std::shared_ptr<ecs_test::RouterSubscriber> g_router;

QQuickWindow* alertsWindow()
{
    return App::GetInstance()->GetGui()->getQuickWindow(0);
}

AlertModel* alertModel()
{
    return App::GetInstance()->GetGui()->m_alertModel;
}

// The item of that object name below `root`, through the item tree: items made by a
// Repeater, a Loader or a view's delegates need not be Qt children of the item they stand in.
QQuickItem* findAlertsItem(QQuickItem* root, const QString& name)
{
    if (root == nullptr) {
        return nullptr;
    }
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) {
            return child;
        }
        if (QQuickItem* found = findAlertsItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

template <class T = QQuickItem>
T* item(const char* name)
{
    return findAlertsItem(alertsWindow()->contentItem(), QString::fromLatin1(name));
}

QString textOf(const char* name)
{
    QObject* object = item<QObject>(name);
    return object != nullptr ? object->property("text").toString() : QString("<no %1>").arg(name);
}

void showPage(const char* name)
{
    QVariant result;
    ASSERT_TRUE(QMetaObject::invokeMethod(alertsWindow(), "showBasementWidget", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QString::fromLatin1(name)), Q_ARG(QVariant, true)));
}

void setPalette(int palette)
{
    App::GetInstance()->GetSettings()->ecsSettings()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, palette, false);
    ASSERT_TRUE(ecs_test::waitUntil([palette] { return alertsWindow()->property("palette").toInt() == palette; }));
}

// A control that has just been shown stands where its row or column puts it only once that
// has laid itself out, at the next frame: clicked before, the press lands beside it.
void click(QQuickItem* target)
{
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(ecs_test::clickWhenClickable(alertsWindow(), [target] { return target; }))
        << target->objectName().toStdString();
}

// The row delegates of the alert table, top to bottom.
QList<QQuickItem*> tableRows()
{
    QList<QQuickItem*> rows;
    auto* table = item("alertsTable");
    if (table == nullptr) {
        return rows;
    }
    for (int row = 0;; ++row) {
        auto* delegate = findAlertsItem(table, QString("alertRow%1").arg(row));
        if (delegate == nullptr) {
            break;
        }
        rows << delegate;
    }
    return rows;
}

// Texts shown inside one item, in child order; hidden ones are left out.
QStringList alertTextsIn(QQuickItem* parent)
{
    QStringList texts;
    for (QQuickItem* child : parent->childItems()) {
        if (!child->isVisible()) {
            continue;
        }
        if (child->inherits("QQuickText")) {
            texts << child->property("text").toString();
        }
        texts << alertTextsIn(child);
    }
    return texts;
}

// Grabs the window into the directory named by ECS_SCREENSHOT_DIR, when set.
void alertsScreenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        return;
    }
    QDir().mkpath(dir);
    const QImage image = alertsWindow()->grabWindow();
    EXPECT_TRUE(image.save(dir + "/" + name + ".png")) << name.toStdString();
}

class AlertsPagesTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        ecs_test::QmlWarnings::install();
        g_alertsPagesApp = new ecs_test::StartedApplication;
        g_alerts = std::make_shared<platform::AlertsManagerStandIn>(g_alertsPagesApp->dispatcher);
        App::GetInstance()->setAlertManager(g_alerts);
        g_router = std::make_shared<ecs_test::RouterSubscriber>();
        g_alertsPagesApp->dispatcher->subscribe(g_router, 0);
        g_alertsPagesApp->start();
    }

    static void TearDownTestSuite()
    {
        g_alerts->waitUntilPublished(30000);
        g_alertsPagesApp->dispatcher->flush();
        App::GetInstance()->setAlertManager({});
        delete g_alertsPagesApp;
        g_alertsPagesApp = nullptr;
        g_router.reset();
        g_alerts.reset();
        ecs_test::QmlWarnings::remove();
    }

    void SetUp() override
    {
        ASSERT_NE(alertsWindow(), nullptr);
        ASSERT_NE(alertModel(), nullptr);
    }

    void TearDown() override
    {
        for (const auto& alert : g_alerts->snapshot()) {
            g_alerts->removeAlert(g_alerts->createAlertKey("", alert.name, alert.alertId));
        }
        settle();
        EXPECT_TRUE(ecs_test::QmlWarnings::take().isEmpty()) << ecs_test::QmlWarnings::take().join("\n").toStdString();
    }

    // Every change published, routed and shown.
    static void settle()
    {
        ASSERT_TRUE(g_alerts->waitUntilPublished(30000));
        ASSERT_TRUE(g_alertsPagesApp->dispatcher->flush(30000));
        ecs_test::waitUntil([] { return false; }, 100);
    }

    static std::shared_ptr<IAlertKey> raise(const std::string& name, int id, int priority, const std::wstring& text)
    {
        auto key = g_alerts->createAlertKey("", name, id);
        EXPECT_TRUE(g_alerts->raiseAlert(key, priority, CategoryB, L"short", L"title", text));
        return key;
    }

    // One caution, one warning and one alarm, the alarm the most dangerous.
    static void raiseThree()
    {
        raise("Water level correction out of date", 3025, Caution, L"Water level correction out of date");
        raise("HDOP", 3056, Warning, L"HDOP exceeds 4.0");
        raise("Navigational hazard", 3035, Alarm, L"Navigational hazard");
        settle();
    }
};

TEST_F(AlertsPagesTest, AlertsRaisedInTheManagerReachTheModelThroughTheRouter)
{
    EXPECT_EQ(qmlEngine(alertsWindow())->rootContext()->contextProperty("AlertModel").value<QObject*>(), alertModel());
    EXPECT_FALSE(g_alertsPagesApp->logger->contains("Failed create AlertModel"));
    raiseThree();
    ASSERT_TRUE(ecs_test::waitUntil([] { return alertModel()->rowCount() == 3; }));
    EXPECT_EQ(alertModel()->data(alertModel()->index(0, 0), AlertModel::AlertIdRole).toString(), "3035");
    EXPECT_EQ(alertModel()->getAlertsCount(), (QVariantList{1u, 1u, 1u}));
}

TEST_F(AlertsPagesTest, TheSidePanelShowsTheCountsAndTheMostDangerousAlert)
{
    raiseThree();
    ASSERT_TRUE(ecs_test::waitUntil([] { return textOf("mostDangerousMessage") == "Navigational hazard"; }));
    EXPECT_EQ(textOf("cautionCount"), "1");
    EXPECT_EQ(textOf("warningCount"), "1");
    EXPECT_EQ(textOf("alarmCount"), "1");
    auto* icon = item("mostDangerousIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    EXPECT_TRUE(icon->property("source").toString().startsWith("qrc:/common/images/AlertsList/day/alarm_unackn_"));
    EXPECT_FALSE(item("markReadButton")->isVisible());

    // Acknowledged and rectified, the alarm gives way to the warning, then to the caution,
    // which the check button marks read.
    g_alerts->acknowledgeAlert(g_alerts->createAlertKey("", "Navigational hazard", 3035));
    settle();
    ASSERT_TRUE(ecs_test::waitUntil([] { return textOf("mostDangerousMessage") == "HDOP exceeds 4.0"; }));
    g_alerts->acknowledgeAlert(g_alerts->createAlertKey("", "HDOP", 3056));
    settle();
    ASSERT_TRUE(ecs_test::waitUntil(
        [] { return textOf("mostDangerousMessage") == "Water level correction out of date"; }));
    EXPECT_EQ(item("mostDangerousIcon")->property("source").toString(),
              "qrc:/common/images/AlertsList/day/caution.png");
    ASSERT_TRUE(item("markReadButton")->isVisible());
    click(item("markReadButton"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return textOf("mostDangerousMessage").isEmpty(); }));
    EXPECT_FALSE(item("mostDangerousIcon")->isVisible());
    // The counts are of the list, which still holds all three.
    EXPECT_EQ(textOf("alarmCount"), "1");
}

TEST_F(AlertsPagesTest, ClickingThePanelOpensTheAlertsLog)
{
    item<QObject>("basement")->setProperty("visible", false);
    click(item("alertCounters"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item<QObject>("basement")->property("currentName") == "alertsWidget"; }));
    EXPECT_TRUE(item("basement")->isVisible());
}

TEST_F(AlertsPagesTest, TheAlertsLogListsTheAlertsAndAcknowledgesARow)
{
    raiseThree();
    showPage("alertsWidget");
    ASSERT_TRUE(ecs_test::waitUntil([] { return tableRows().size() == 3; }));
    const QList<QQuickItem*> rows = tableRows();
    const QStringList alarm = alertTextsIn(rows[0]);
    ASSERT_GE(alarm.size(), 4) << alarm.join("|").toStdString();
    EXPECT_TRUE(alarm.contains("3035"));
    EXPECT_TRUE(alarm.contains("Navigational hazard"));
    EXPECT_TRUE(alarm.contains("more")) << alarm.join("|").toStdString();
    EXPECT_TRUE(alarm.contains("ACK"));
    // The raise time, then the time since it.
    bool timeShown = false;
    for (const QString& text : alarm) {
        timeShown = timeShown || QRegularExpression("^\\d\\d:\\d\\d:\\d\\d \\+ \\d\\d").match(text).hasMatch();
    }
    EXPECT_TRUE(timeShown) << alarm.join("|").toStdString();
    EXPECT_FALSE(alertTextsIn(rows[1]).contains("more"));
    EXPECT_NE(rows[0]->property("color"), rows[1]->property("color"));

    auto* ack = findAlertsItem(rows[1], "ackButton");
    ASSERT_NE(ack, nullptr);
    EXPECT_TRUE(ack->isEnabled());
    click(ack);
    settle();
    ASSERT_TRUE(ecs_test::waitUntil([] {
        const auto rows = tableRows();
        auto* button = rows.size() == 3 ? findAlertsItem(rows[1], "ackButton") : nullptr;
        return button != nullptr && !button->isEnabled();
    }));
    EXPECT_DOUBLE_EQ(findAlertsItem(tableRows()[1], "ackButton")->opacity(), 0.5);
    EXPECT_EQ(g_alerts->getAlert(g_alerts->createAlertKey("", "HDOP", 3056))->state(), Acknowledged);
}

// The larger most-dangerous view, which the main window does not place, put over the chart.
TEST_F(AlertsPagesTest, TheLargerViewOffersMuteAndAcknowledgeForAWarningOrAnAlarm)
{
    QQmlEngine* engine = qmlEngine(alertsWindow());
    ASSERT_NE(engine, nullptr);
    QQmlComponent component(engine, QUrl("qrc:/common/qml/Alerts/AlertMostDangerousView.qml"));
    std::unique_ptr<QObject> created(component.create(qmlContext(alertsWindow())));
    ASSERT_NE(created, nullptr) << component.errorString().toStdString();
    auto* view = qobject_cast<QQuickItem*>(created.get());
    view->setParentItem(alertsWindow()->contentItem());
    view->setObjectName("largeMostDangerous");
    view->setWidth(520);
    view->setHeight(view->implicitHeight());
    view->setPosition(QPointF(400, 300));
    view->setZ(1000);

    raiseThree();
    auto* message = findAlertsItem(view, "mostDangerousMessage");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return message->property("text") == "Navigational hazard"; }));
    auto* ack = findAlertsItem(view, "ackButton");
    auto* mute = findAlertsItem(view, "muteButton");
    EXPECT_TRUE(ack->isVisible());
    EXPECT_TRUE(ack->isEnabled());
    EXPECT_TRUE(mute->isVisible());
    // Its background blinks in the colour of alarms.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return view->property("color").value<QColor>() == QColor("#FF4000"); }, 3000));
    alertsScreenshot("alerts-larger-view-day");

    click(mute);
    settle();
    EXPECT_EQ(g_alerts->getAlert(g_alerts->createAlertKey("", "HDOP", 3056))->state(), Silenced);
    click(ack);
    settle();
    EXPECT_EQ(g_alerts->getAlert(g_alerts->createAlertKey("", "Navigational hazard", 3035))->state(), Acknowledged);
    // The silenced warning is the most dangerous now.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return message->property("text") == "HDOP exceeds 4.0"; }));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return view->property("color").value<QColor>() == QColor("#FFD500"); }, 3000));
}

TEST_F(AlertsPagesTest, PalettesChangeTheImagesAndScreenshotsShowBoth)
{
    raiseThree();
    showPage("alertsWidget");
    ASSERT_TRUE(ecs_test::waitUntil([] { return tableRows().size() == 3; }));
    ASSERT_TRUE(ecs_test::waitUntil([] { return textOf("mostDangerousMessage") == "Navigational hazard"; }));
    for (int palette : {0, 2}) {
        setPalette(palette);
        const QString folder = palette == 0 ? "/day/" : "/night/";
        ASSERT_TRUE(ecs_test::waitUntil([&] {
            return item("mostDangerousIcon")->property("source").toString().contains(folder);
        }));
        for (QQuickItem* row : tableRows()) {
            auto* icon = findAlertsItem(row, "alertIcon");
            ASSERT_NE(icon, nullptr);
            EXPECT_TRUE(icon->property("source").toString().contains(folder));
            // 1 is Image.Ready: the file is there.
            ASSERT_TRUE(ecs_test::waitUntil([&] { return icon->property("status").toInt() == 1; }))
                << icon->property("source").toString().toStdString();
        }
        ecs_test::waitUntil([] { return false; }, 300);
        alertsScreenshot(palette == 0 ? "alerts-day" : "alerts-night");
    }
    setPalette(0);
}

} // namespace
