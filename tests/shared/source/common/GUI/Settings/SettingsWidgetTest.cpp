#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <functional>
#include <limits>

#include "Bridge/MasterSlaveHandler.h"
#include "GUI/GuiBase.h"
#include "GUI/Settings/BackupModel.h"
#include "GUI/Other/TableViewManager.h"
#include "GUI/Settings/PasswordController.h"
#include "GUI/Settings/SettingsModel.h"
#include "GUI/Settings/SettingsNode.h"
#include "GUI/Settings/TooltipController.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "ManualTimeSource.h"
#include "QuickPageHelpers.h"
#include "SdkManagerStandIn.h"
#include "SensorRoad.h"
#include "Settings/VesselSettings.h"
#include "StartedApplication.h"
#include "managers/AisManagerStandIn.h"
#include "managers/AisTargetStandIn.h"
#include "managers/OwnShipManagerStandIn.h"
#include "managers/RoutesManagerStandIn.h"
#include "sdk/Codes.h"
#include "SettingsTestEnvironment.h"
#include "QmlWarnings.h"
#include "TestUtils.h"
#include "Vessel/Odometer.h"
#include "Vessel/OwnShip.h"
#include "Voyage/VoyageProcessor.h"
#include "app/App.h"

using velmora::ecs::App;
using velmora::ecs::gui::GuiBase;
using velmora::ecs::gui::SettingsModel;
using velmora::ecs::settings::EcsSettings;

namespace {

ecs_test::StartedApplication* g_settingsWidgetApp = nullptr;


GuiBase* settingsWidgetGui()
{
    return App::GetInstance()->GetGui();
}

SettingsModel* model()
{
    return settingsWidgetGui()->m_settingsModel;
}

QQuickWindow* window()
{
    return settingsWidgetGui()->getQuickWindow(0);
}

// Items made by repeaters are found through the item tree, not the object tree.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root == nullptr) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

QQuickItem* item(const QString& name)
{
    return findItem(window()->contentItem(), name);
}

QString currentName()
{
    return model()->getCurrentNode() != nullptr ? model()->getCurrentNode()->name() : QString();
}

// Whether the item and all its parents are shown.
bool shown(const QQuickItem* it)
{
    return it != nullptr && it->isVisible() && it->opacity() > 0.0;
}

QPoint centreOf(QQuickItem* it)
{
    return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
}

// Waits until the item and the items above it are laid out.
void settle(QQuickItem* it)
{
    for (; it != nullptr; it = it->parentItem()) {
        QQuickTest::qWaitForItemPolished(it, 2000);
    }
}

// Waits for a drawn frame, so that a picture shows the state the test reached.
void drawn()
{
    int frames = 0;
    auto connection = QObject::connect(window(), &QQuickWindow::frameSwapped, [&] { ++frames; });
    window()->update();
    ecs_test::waitUntil([&] { return frames >= 1; }, 2000);
    QObject::disconnect(connection);
}

// Clicks the item as the user would, once it is shown where it belongs.
void click(const QString& name)
{
    ASSERT_TRUE(ecs_test::clickWhenClickable(window(), [&] { return shown(item(name)) ? item(name) : nullptr; }))
        << name.toStdString();
}

// A picture of the window for the record, when the run asks for pictures.
void screenshot(const char* name)
{
    const QString directory = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (directory.isEmpty()) {
        return;
    }
    settle(item("settingsWidget"));
    drawn();
    QDir().mkpath(directory);
    EXPECT_TRUE(window()->grabWindow().save(directory + "/" + name + ".png")) << name;
}

QStringList tileTitles()
{
    QStringList titles;
    QQuickItem* menu = item("settingsMenu");
    if (menu == nullptr) {
        return titles;
    }
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* it) {
        if (it->objectName().startsWith("settingsTile_") && it->isVisible()) {
            titles << it->property("title").toString();
        }
        for (QQuickItem* child : it->childItems()) {
            collect(child);
        }
    };
    collect(menu);
    return titles;
}

class SettingsWidgetTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        ecs_test::QmlWarnings::install();
        g_settingsWidgetApp = new ecs_test::StartedApplication;
        g_settingsWidgetApp->start();
        // The bridge would have given this console the master role; the pages under test need it.
        velmora::ecs::App::GetInstance()->GetMasterSlaveHandler()->setIsMaster(true);
        // Keys go to the focused field of the active window, as on the console.
        QQuickWindow* main = window();
        if (main != nullptr) {
            main->requestActivate();
            ecs_test::waitUntil([main] { return main->isActive(); }, 5000);
        }
    }
    static void TearDownTestSuite()
    {
        delete g_settingsWidgetApp;
        g_settingsWidgetApp = nullptr;
        ecs_test::QmlWarnings::remove();
    }
    void SetUp() override
    {
        ASSERT_NE(window(), nullptr);
        ASSERT_NE(model(), nullptr);
        ecs_test::QmlWarnings::take();
    }
    void TearDown() override
    {
        const QStringList warnings = ecs_test::QmlWarnings::take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }

    // The settings opened through the main menu, at the root of the settings menu.
    static void openSettingsThroughTheMenu()
    {
        QObject* basement = item("basement");
        if (basement->property("visible").toBool()) {
            QMetaObject::invokeMethod(basement, "close");
        }
        model()->goStart();
        click("buttonMenu");
        // The menu slides out; its entries take clicks where they come to rest.
        ASSERT_TRUE(ecs_test::waitUntil([] { return item("menuWidget")->opacity() >= 1.0; }));
        click("buttonSettings");
        ASSERT_TRUE(ecs_test::waitUntil([&] { return shown(item("settingsMenu")); }));
        EXPECT_EQ(basement->property("currentName").toString(), "Settings");
        ASSERT_TRUE(ecs_test::waitUntil([] { return !item("menuWidget")->isVisible(); }));
        // The pointer moves away over the chart, so no hover of the tiles laid out under it
        // stays on the pictures.
        QTest::mouseMove(window(), QPoint(window()->width() / 2, window()->height() / 3));
        QTest::mouseMove(window(), QPoint(window()->width() / 2, window()->height() / 4));
        // Hover follows the pointer at the window's next frame, which a slow (sanitizer) run
        // may not have drawn yet.
        QString hovered;
        const bool cleared = ecs_test::waitUntil([&] {
            hovered.clear();
            for (const QString& tile : tileTitles()) {
                QQuickItem* it = item("settingsTile_" + QString(tile).replace('\n', ' '));
                for (QQuickItem* child : it->childItems()) {
                    if (child->property("containsMouse").toBool()) {
                        hovered = tile;
                    }
                }
            }
            return hovered.isEmpty();
        });
        EXPECT_TRUE(cleared) << hovered.toStdString();
    }
};

TEST_F(SettingsWidgetTest, TheMainMenuOpensTheEditionsTiles)
{
    openSettingsThroughTheMenu();
    EXPECT_EQ(tileTitles(), (QStringList{"Charts", "Targets", "Grounding Check", "Alerts", "NAVTEX", "Tools", "Echo",
                                         "Ownship", "System"}));
    EXPECT_EQ(item("settingsTitle")->property("text").toString(), "Settings");
    EXPECT_FALSE(shown(item("settingsBackButton")));
    screenshot("settings-root");
}

TEST_F(SettingsWidgetTest, ATileOpensItsMenuAndAHeldBackButtonReturnsToTheRoot)
{
    openSettingsThroughTheMenu();
    click("settingsTile_System");
    ASSERT_TRUE(ecs_test::waitUntil([] { return tileTitles().contains("Interface"); }));
    EXPECT_EQ(currentName(), "System");
    EXPECT_EQ(tileTitles(), (QStringList{"Interface", "Shortcuts", "Backup", "Remote assistant", "Settings management",
                                         "Units", "System information", "System log", "Software licenses", "Sensors",
                                         "Radar", "Network"}));
    EXPECT_EQ(item("settingsTitle")->property("text").toString(), "System");
    EXPECT_TRUE(shown(item("settingsBackButton")));
    screenshot("settings-system");

    click("settingsTile_Network");
    ASSERT_TRUE(ecs_test::waitUntil([] { return tileTitles().contains("Wi-Fi"); }));

    // Held, the button goes to the start; the release then does not step back once more.
    QQuickItem* back = item("settingsBackButton");
    QSignalSpy changes(model(), &SettingsModel::currentNodeChanged);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, centreOf(back));
    EXPECT_TRUE(ecs_test::waitUntil([] { return model()->getCurrentNode() == model()->getRootNode(); }, 5000));
    QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, centreOf(back));
    QCoreApplication::processEvents();
    EXPECT_EQ(model()->getCurrentNode(), model()->getRootNode());
    EXPECT_EQ(changes.count(), 1);
    ASSERT_TRUE(ecs_test::waitUntil([] { return tileTitles().contains("Charts"); }));
    EXPECT_FALSE(shown(item("settingsBackButton")));
    screenshot("settings-back-held-root");
}

TEST_F(SettingsWidgetTest, AShortPressAndBackspaceStepBackOneLevel)
{
    openSettingsThroughTheMenu();
    click("settingsTile_Ownship");
    ASSERT_TRUE(ecs_test::waitUntil([] { return tileTitles().contains("Dimensions"); }));
    click("settingsTile_Dimensions");
    EXPECT_EQ(currentName(), "Dimensions");
    click("settingsBackButton");
    EXPECT_EQ(currentName(), "Ownship");

    click("settingsTile_Registration");
    EXPECT_EQ(currentName(), "Registration");
    QTest::keyClick(window(), Qt::Key_Backspace);
    EXPECT_EQ(currentName(), "Ownship");
    QTest::keyClick(window(), Qt::Key_Backspace);
    EXPECT_EQ(model()->getCurrentNode(), model()->getRootNode());
}

TEST_F(SettingsWidgetTest, ALeafNotBuiltYetShowsThePendingPageWithoutAWarning)
{
    openSettingsThroughTheMenu();
    click("settingsTile_System");
    click("settingsTile_Network");
    click("settingsTile_Connection permissions");
    EXPECT_EQ(currentName(), "Connection permissions");
    QObject* widget = item("settingsWidget");
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->property("pending").toBool());
    EXPECT_FALSE(model()->hasPage(model()->getCurrentNode()->source()));
    EXPECT_EQ(item("settingsTitle")->property("text").toString(), "Connection permissions");
    screenshot("settings-pending-connection-permissions");

    // A page opened directly by its identifier, from elsewhere in the window.
    model()->changeNode(QStringLiteral("Dimensions"));
    EXPECT_EQ(item("settingsTitle")->property("text").toString(), "Dimensions");
    EXPECT_TRUE(widget->property("pending").toBool());

    // A built page is loaded instead.
    model()->goStart();
    click("settingsTile_System");
    click("settingsTile_Settings management");
    EXPECT_FALSE(widget->property("pending").toBool());
    EXPECT_TRUE(model()->hasPage("qrc:/common/qml/Settings/ZephraSettingsPages/SettingsManage.qml"));
    EXPECT_FALSE(model()->hasPage("file:///etc/passwd"));
}

TEST_F(SettingsWidgetTest, TheInterfacePageSwitchesTheAbbreviationTooltips)
{
    EcsSettings* ecs = App::GetInstance()->GetSettings()->ecsSettings();
    ecs->setSetting(EcsSettings::SYSTEM_DISPLAY_TOOLTIPS, true, false);
    openSettingsThroughTheMenu();
    click("settingsTile_System");
    click("settingsTile_Interface");
    QQuickItem* box = item("abbreviationTooltipBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->property("text").toString(), "Abbreviation tooltip");
    EXPECT_TRUE(box->property("checked").toBool());
    click("abbreviationTooltipBox");
    EXPECT_FALSE(ecs->getSetting(EcsSettings::SYSTEM_DISPLAY_TOOLTIPS).toBool());
    EXPECT_FALSE(settingsWidgetGui()->m_tooltipController->enabled());
    screenshot("settings-interface");
    click("abbreviationTooltipBox");
    EXPECT_TRUE(ecs->getSetting(EcsSettings::SYSTEM_DISPLAY_TOOLTIPS).toBool());
    EXPECT_TRUE(settingsWidgetGui()->m_tooltipController->enabled());
}

TEST_F(SettingsWidgetTest, TheDrButtonOpensItsPageByIdentifier)
{
    QObject* basement = item("basement");
    if (basement->property("visible").toBool()) {
        QMetaObject::invokeMethod(basement, "close");
    }
    model()->goStart();
    click("buttonDR");
    EXPECT_EQ(basement->property("currentName").toString(), "Settings");
    EXPECT_EQ(model()->getCurrentNode()->identifier(), "DR");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("settingsTitle")); }));
    EXPECT_EQ(item("settingsTitle")->property("text").toString(), "DR/manual input");
}

TEST_F(SettingsWidgetTest, TheInfoLineShowsWhatAPageReports)
{
    openSettingsThroughTheMenu();
    emit model()->showInfo(QStringLiteral("Password changed"));
    EXPECT_EQ(item("settingsInfoLine")->property("text").toString(), "Password changed");
    EXPECT_TRUE(shown(item("settingsInfoLine")));
}

TEST_F(SettingsWidgetTest, ThePasswordDialogShowsIncorrectPasswordWhenTheFileCannotBeRead)
{
    const QString hash = QString::fromStdString(App::GetInstance()->GetSettings()->getAppPaths()[3]) + "/.settingsHash";
    QFile::remove(hash);
    ASSERT_TRUE(QDir().mkdir(hash));
    emit settingsWidgetGui()->openWidget("adminPassDialog");
    QQuickItem* dialog = item("adminPassDialog");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return shown(dialog); }));
    QObject* typed = dialog->findChild<QObject*>("passwordField");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return typed->property("activeFocus").toBool(); }));
    for (char c : std::string("wrong")) {
        QTest::keyClick(window(), c);
    }
    QObject* field = dialog->findChild<QObject*>("passwordField");
    EXPECT_EQ(field->property("text").toString(), "wrong");
    EXPECT_EQ(dialog->property("info").toString(), "Incorrect password!");
    screenshot("password-incorrect");
    QMetaObject::invokeMethod(dialog, "close");
    QDir().rmdir(hash);
}

// A GUI root without a window, for the publication rules alone.
class WindowlessGui : public GuiBase {
public:
    bool initializeWindow(QQmlApplicationEngine*) override { return true; }
};

TEST_F(SettingsWidgetTest, TheServicesArePublishedUnderTheirNamesAndTheMenuIsBuiltOnce)
{
    QQmlContext* context = App::GetInstance()->getEngine()->rootContext();
    EXPECT_EQ(context->contextProperty("SettingsModel").value<QObject*>(), settingsWidgetGui()->m_settingsModel);
    EXPECT_EQ(context->contextProperty("PasswordController").value<QObject*>(), settingsWidgetGui()->m_passwordController);
    EXPECT_EQ(context->contextProperty("TooltipControllerObj").value<QObject*>(), settingsWidgetGui()->m_tooltipController);
    EXPECT_EQ(context->contextProperty("TableViewManager").value<QObject*>(), settingsWidgetGui()->m_tableViewManager);
    for (QObject* service : {static_cast<QObject*>(settingsWidgetGui()->m_settingsModel), static_cast<QObject*>(settingsWidgetGui()->m_passwordController),
                             static_cast<QObject*>(settingsWidgetGui()->m_tooltipController),
                             static_cast<QObject*>(settingsWidgetGui()->m_tableViewManager)}) {
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->parent(), settingsWidgetGui());
    }
    // Built by the post-initialisation: one root, the edition's nine tiles below it.
    EXPECT_NE(model()->getRootNode(), nullptr);
    EXPECT_EQ(model()->findChildren<velmora::ecs::gui::SettingsNode*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(model()->getRootNode()->getChildrenCount(), 9u);
}

TEST_F(SettingsWidgetTest, AServiceThatCannotBeCreatedIsLoggedAndLeftOut)
{
    struct Case {
        const char* className;
        const char* contextName;
        const char* line;
    };
    const Case cases[] = {{"SettingsModel", "SettingsModel", "Failed create SettingsModel"},
                          {"PasswordController", "PasswordController", "Failed create PasswordController"},
                          {"TooltipController", "TooltipControllerObj", "Failed create TooltipController"},
                          {"TableViewManager", "TableViewManager", "Failed create TableViewManager"}};
    for (const Case& c : cases) {
        const std::string refused = c.className;
        GuiBase::setModelCreationCheck([refused](const char* className) { return refused != className; });
        WindowlessGui root;
        GuiBase::setModelCreationCheck({});
        g_settingsWidgetApp->logger->clear();
        QQmlApplicationEngine engine;
        EXPECT_TRUE(root.initialize(&engine));
        EXPECT_TRUE(g_settingsWidgetApp->logger->contains(c.line)) << c.line;
        EXPECT_FALSE(engine.rootContext()->contextProperty(c.contextName).isValid()) << c.contextName;
        // The others are there.
        for (const Case& other : cases) {
            if (&other != &c) {
                EXPECT_FALSE(g_settingsWidgetApp->logger->contains(other.line)) << other.line;
                EXPECT_TRUE(engine.rootContext()->contextProperty(other.contextName).isValid()) << other.contextName;
            }
        }
        // The post-initialisation goes on without the missing one.
        root.postInitialize();
    }
}

TEST_F(SettingsWidgetTest, TheOdometerAndDeadReckoningPagesAreBuilt)
{
    QObject* basement = item("basement");
    if (basement->property("visible").toBool()) {
        QMetaObject::invokeMethod(basement, "close");
    }
    model()->goStart();
    click("buttonDR");
    QObject* widget = item("settingsWidget");
    ASSERT_NE(widget, nullptr);
    model()->changeNode(QStringLiteral("Odometer"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("odometerPage") != nullptr; }));
    EXPECT_FALSE(widget->property("pending").toBool());
    const double trip = App::GetInstance()->GetOwnShip()->odometer()->tripDistance();
    EXPECT_EQ(item("odometerTrip")->property("text").toString(), QString::number(trip, 'f', 1) + " NM");
    // The total is reset only with service privileges.
    EXPECT_EQ(item("odometerResetTotal")->property("enabled").toBool(), settingsWidgetGui()->isAdminPrivilegesEnabled());
    screenshot("settings-odometer");

    model()->changeNode(QStringLiteral("DR"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("deadReckoningPage") != nullptr; }));
    EXPECT_FALSE(widget->property("pending").toBool());
    // On the master the page does not block.
    EXPECT_FALSE(item("drNotMaster")->isVisible());
    screenshot("settings-dead-reckoning");
}

TEST_F(SettingsWidgetTest, TheOdometerAndDeadReckoningPagesShowTheChosenUnits)
{
    EcsSettings* ecs = App::GetInstance()->GetSettings()->ecsSettings();
    const QVariant distanceUnit = ecs->getSetting(EcsSettings::UNITS_DISTANCE);
    const QVariant speedUnit = ecs->getSetting(EcsSettings::UNITS_VESSEL_SPEED);
    const QVariant threshold = ecs->getSetting(EcsSettings::ODOMETER_TRASHHOLD);
    ecs->setSetting(EcsSettings::UNITS_DISTANCE, 1, false);
    ecs->setSetting(EcsSettings::ODOMETER_TRASHHOLD, 0.5, false);
    QObject* basement = item("basement");
    if (basement->property("visible").toBool()) {
        QMetaObject::invokeMethod(basement, "close");
    }
    model()->goStart();
    click("buttonDR");
    model()->changeNode(QStringLiteral("Odometer"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("odometerPage") != nullptr; }));
    const double trip = App::GetInstance()->GetOwnShip()->odometer()->tripDistance();
    EXPECT_EQ(item("odometerTrip")->property("text").toString(), QString::number(trip * 1.852, 'f', 1) + " km");
    // 0.5 NM is 0.926 km, shown in hundredths of a kilometre.
    EXPECT_EQ(item("odometerThreshold")->property("value").toInt(), 93);
    // Back in nautical miles the open page follows.
    ecs->setSetting(EcsSettings::UNITS_DISTANCE, 0, false);
    EXPECT_TRUE(ecs_test::waitUntil([] { return item("odometerThreshold")->property("value").toInt() == 50; }));
    EXPECT_EQ(item("odometerTrip")->property("text").toString(), QString::number(trip, 'f', 1) + " NM");

    ecs->setSetting(EcsSettings::UNITS_VESSEL_SPEED, 0, false);
    model()->changeNode(QStringLiteral("DR"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("deadReckoningPage") != nullptr; }));
    EXPECT_EQ(item("drSpeedUnit")->property("text").toString(), "km/h");
    ecs->setSetting(EcsSettings::UNITS_VESSEL_SPEED, 1, false);
    EXPECT_TRUE(ecs_test::waitUntil([] { return item("drSpeedUnit")->property("text").toString() == "kn"; }));

    ecs->setSetting(EcsSettings::UNITS_DISTANCE, distanceUnit, false);
    ecs->setSetting(EcsSettings::UNITS_VESSEL_SPEED, speedUnit, false);
    ecs->setSetting(EcsSettings::ODOMETER_TRASHHOLD, threshold, false);
}

} // namespace

TEST_F(SettingsWidgetTest, TheDeadReckoningPageOpensTheObservationPageExceptInTheLarkEdition)
{
    QObject* basement = item("basement");
    if (basement->property("visible").toBool()) {
        QMetaObject::invokeMethod(basement, "close");
    }
    model()->goStart();
    click("buttonDR");
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("deadReckoningPage") != nullptr; }));
    click("drManualObservation");
    EXPECT_TRUE(ecs_test::waitUntil([basement] { return basement->property("currentName").toString() == "ObservationWidget"; }))
        << basement->property("currentName").toString().toStdString();

    // Put away with the basement, the observation page takes its modal mode question with it:
    // the rest of the window answers the pointer again.
    QQuickItem* observation = item("ObservationWidget");
    ASSERT_NE(observation, nullptr);
    QObject* question = observation->findChild<QObject*>("ObservationModeDialog");
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(ecs_test::waitUntil([question] { return question->property("opened").toBool(); }));
    QMetaObject::invokeMethod(basement, "close");
    EXPECT_TRUE(ecs_test::waitUntil([question] { return !question->property("opened").toBool(); }));

    // The Lark edition's page has no such button.
    App* app = App::GetInstance();
    const App::ApplicationType edition = app->applicationType();
    app->setApplicationType(App::Tarne_Lark);
    QMetaObject::invokeMethod(basement, "close");
    model()->goStart();
    click("buttonDR");
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("deadReckoningPage") != nullptr; }));
    ASSERT_NE(item("drManualObservation"), nullptr);
    EXPECT_FALSE(item("drManualObservation")->isVisible());
    app->setApplicationType(edition);
}

TEST_F(SettingsWidgetTest, ThePortrayalPageHoldsTheSafetyValuesAndTheWaterLevel)
{
    EcsSettings* ecs = App::GetInstance()->GetSettings()->ecsSettings();
    const QVariant ukcMode = ecs->getSetting(EcsSettings::UKC_MANAGEMENT_ENABLED);
    const QVariant waterLevel = ecs->getSetting(EcsSettings::EXCEEDING_WATER_LEVEL);
    ecs->setSetting(EcsSettings::UKC_MANAGEMENT_ENABLED, false, false);
    QObject* basement = item("basement");
    if (basement->property("visible").toBool()) {
        QMetaObject::invokeMethod(basement, "close");
    }
    model()->goStart();
    click("buttonDR");
    model()->changeNode(QStringLiteral("ChartsPortrayal"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("portrayalPage") != nullptr; }));
    // Only the Heron edition may switch the management; this console runs as Plover.
    EXPECT_FALSE(item("ukcEnabled")->isEnabled());
    EXPECT_TRUE(item("ukcDisabled")->property("checked").toBool());
    // While it is off the safety values are entered here.
    EXPECT_TRUE(item("portrayalSafetyDepth")->isVisible());
    EXPECT_TRUE(item("portrayalSafetyContour")->isVisible());
    ecs->setSetting(EcsSettings::EXCEEDING_WATER_LEVEL, 1.5, false);
    EXPECT_TRUE(ecs_test::waitUntil([] { return item("portrayalWaterLevel")->property("value").toInt() == 15; }));
    EXPECT_TRUE(ecs_test::waitUntil([] { return item("portrayalTimeRemaining")->property("text").toString().endsWith(" min"); }));
    EXPECT_FALSE(item("portrayalCalculatedSafetyDepth")->property("text").toString().isEmpty());
    // With the management on the entered values give way to the ship's.
    ecs->setSetting(EcsSettings::UKC_MANAGEMENT_ENABLED, true, false);
    EXPECT_TRUE(ecs_test::waitUntil([] { return !item("portrayalSafetyDepth")->isVisible(); }));
    screenshot("settings-portrayal-ukc");
    ecs->setSetting(EcsSettings::UKC_MANAGEMENT_ENABLED, ukcMode, false);
    ecs->setSetting(EcsSettings::EXCEEDING_WATER_LEVEL, waterLevel, false);
}

namespace {

TEST_F(SettingsWidgetTest, TheAlertsTileOpensTheRouteAlarms)
{
    EcsSettings* ecs = App::GetInstance()->GetSettings()->ecsSettings();
    ecs->setSetting(EcsSettings::ROUTE_ALERT_TIME_DEVIATION_ERROR, 60, false);
    ecs->setSetting(EcsSettings::ROUTE_ALERT_TIME_TO_TURN, 300, false);
    openSettingsThroughTheMenu();
    click("settingsTile_Alerts");
    QQuickItem* xtd = nullptr;
    ASSERT_TRUE(ecs_test::waitUntil([&xtd] { return (xtd = item("timeToXtd")) != nullptr; }));
    QQuickItem* turn = item("timeToTurn");
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(xtd->property("value").toInt(), 60);
    EXPECT_EQ(xtd->property("from").toInt(), 1);
    EXPECT_EQ(xtd->property("to").toInt(), 60);
    EXPECT_EQ(turn->property("value").toInt(), 300);
    EXPECT_EQ(turn->property("from").toInt(), 10);
    EXPECT_EQ(turn->property("to").toInt(), 1800);
    screenshot("settings-route-alarms");
    // The user's step reaches the setting; the limit holds.
    xtd->forceActiveFocus();
    QTest::keyClick(window(), Qt::Key_Down);
    EXPECT_EQ(ecs->getSetting(EcsSettings::ROUTE_ALERT_TIME_DEVIATION_ERROR).toInt(), 59);
    xtd->forceActiveFocus();
    QTest::keyClick(window(), Qt::Key_Up);
    QTest::keyClick(window(), Qt::Key_Up);
    EXPECT_EQ(ecs->getSetting(EcsSettings::ROUTE_ALERT_TIME_DEVIATION_ERROR).toInt(), 60);
    turn->forceActiveFocus();
    QTest::keyClick(window(), Qt::Key_Up);
    EXPECT_EQ(ecs->getSetting(EcsSettings::ROUTE_ALERT_TIME_TO_TURN).toInt(), 301);
    ecs->setSetting(EcsSettings::ROUTE_ALERT_TIME_DEVIATION_ERROR, 10, false);
    EXPECT_EQ(xtd->property("value").toInt(), 10);
}

// The registration page typed into through the keyboard, and the own AIS page beside the
// console's voyage, as the navigator reaches them through the tiles.
TEST_F(SettingsWidgetTest, TheRegistrationAndTheOwnAisPages)
{
    using VS = velmora::ecs::settings::VesselSettings;
    VS* vessel = App::GetInstance()->GetSettings()->vesselSettings();
    vessel->setSetting(VS::CALL_SIGN, QString(), false);
    vessel->setSetting(VS::IMO, QString(), false);
    vessel->setSetting(VS::SHIP_NAME, "NORD STAR", false);
    vessel->setSetting(VS::MMSI, "257123450", false);
    vessel->setSetting(VS::PEOPLE_ON_BOARD, 14, false);
    openSettingsThroughTheMenu();
    click("settingsTile_Ownship");
    click("settingsTile_Registration");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("registrationPage")); }));
    click("registrationCallSign");
    for (char c : std::string("laxy7")) {
        QTest::keyClick(window(), c);
    }
    QTest::keyClick(window(), Qt::Key_Tab);
    EXPECT_EQ(vessel->getSetting(VS::CALL_SIGN).toString(), "LAXY7");
    // A wrong check digit is marked and not stored.
    click("registrationImo");
    for (char c : std::string("9074728")) {
        QTest::keyClick(window(), c);
    }
    QTest::keyClick(window(), Qt::Key_Tab);
    EXPECT_EQ(vessel->getSetting(VS::IMO).toString(), "");
    EXPECT_FALSE(item("registrationImo")->property("valid").toBool());
    screenshot("settings-registration");
    QQuickItem* flick = item("registrationFlick");
    ASSERT_NE(flick, nullptr);
    flick->setProperty("contentY", flick->property("contentHeight").toReal() - flick->height());
    screenshot("settings-registration-lower");

    auto ais = g_settingsWidgetApp->sdk->sdkManager()->aisManager();
    ais->setOwnShipTarget(std::make_shared<platform::AisTargetStandIn>(
        257123450, QGeoCoordinate(59.86, 10.63),
        std::map<int, QVariant>{{sdk_codes::TargetMmsi, 257123450u}, {sdk_codes::TargetName, "NORD STAR"},
                                {sdk_codes::TargetCallSign, "LAXY7"}, {sdk_codes::TargetFixingDevice, 1},
                                {sdk_codes::TargetShipType, 70}, {sdk_codes::TargetNavStatus, 0},
                                {sdk_codes::TargetDestination, "OSLO"}, {sdk_codes::TargetEtaMonth, 3},
                                {sdk_codes::TargetEtaDay, 11}, {sdk_codes::TargetEtaHour, 4},
                                {sdk_codes::TargetEtaMinute, 0}, {sdk_codes::TargetDraught, 6.8}}));
    // The console's column shows the monitored voyage as the voyage panel gives it. The engine
    // monitors a route along the equator, 0.1 degrees (6.0108 NM) to "OSLO", with the ship at
    // its start making 6 kn, and its clock at 2026-03-11T04:04:05Z: arrival about 05:04:11 UTC.
    auto* processor = App::GetInstance()->GetVoyageProcessor();
    ASSERT_NE(processor, nullptr);
    // The engine answers the activation through the event router, for this test only (the
    // dispatcher holds it weakly).
    auto router = std::make_shared<ecs_test::RouterSubscriber>();
    g_settingsWidgetApp->dispatcher->subscribe(router, 0);
    ecs_test::ManualTimeSource clock{QDateTime::currentDateTime()};
    processor->setTimeSource(clock);
    auto& engine = g_settingsWidgetApp->sdk->sdkManager()->routesManager()->voyage();
    const qint64 engineNowMs = 1773201845000;
    engine.setClock([engineNowMs] { return engineNowMs; });
    auto engineOwnShip = g_settingsWidgetApp->sdk->sdkManager()->ownShipManager()->object(0);
    engineOwnShip->setPosition(QGeoCoordinate(0.0, 0.0));
    engineOwnShip->setAttribute(sdk_codes::VesselSog, 6.0);
    auto route = std::make_shared<::Route>();
    route->uid = L"ais-own-voyage";
    route->name = L"To Oslo";
    ::Waypoint start;
    start.position = QGeoCoordinate(0.0, 0.0);
    start.name = L"START";
    ::Waypoint last;
    last.position = QGeoCoordinate(0.0, 0.1);
    last.name = L"OSLO";
    route->waypoints = {start, last};

    openSettingsThroughTheMenu();
    click("settingsTile_Targets");
    click("settingsTile_AIS");
    click("settingsTile_Ownship");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("aisOwnShipPage")); }));
    // The console's cell of a row of the page.
    auto console = [](const QString& label) {
        QString text;
        std::function<void(QQuickItem*)> look = [&](QQuickItem* it) {
            const QList<QQuickItem*> cells = it->childItems();
            if (cells.size() == 3 && cells[0]->property("text").toString() == label) {
                text = cells[2]->property("text").toString();
            }
            for (QQuickItem* child : cells) {
                look(child);
            }
        };
        look(item("aisOwnShipPage"));
        return text;
    };
    // Without a voyage.
    EXPECT_TRUE(ecs_test::waitUntil([&] { return console("Destination") == "Unknown" && console("ETA") == "N/D"; }))
        << console("Destination").toStdString() << " " << console("ETA").toStdString();
    // The transponder's own voyage beside it, in its form (day.month hour:minute).
    EXPECT_TRUE(ecs_test::waitUntil([] {
        QQuickItem* page = item("aisOwnShipPage");
        bool found = false;
        std::function<void(QQuickItem*)> look = [&](QQuickItem* it) {
            found = found || (it->property("text").toString() == "11.03 04:00");
            for (QQuickItem* child : it->childItems()) {
                look(child);
            }
        };
        look(page);
        return found;
    }));

    ASSERT_TRUE(processor->activateVoyage(route, 0));
    ASSERT_TRUE(ecs_test::waitUntil([processor] { return processor->isVoyageActivated(); }));
    const auto before = processor->lastVoyageParameters();
    clock.advance(velmora::ecs::voyage::VoyageProcessor::kTrackingIntervalMs);
    ASSERT_TRUE(ecs_test::waitUntil([processor, before] { return processor->lastVoyageParameters() != before; }));
    const QString eta = QDateTime::fromMSecsSinceEpoch(engineNowMs).addSecs(3600).toLocalTime().toString("hh:mm");
    EXPECT_TRUE(ecs_test::waitUntil([&] { return console("Destination") == "OSLO" && console("ETA") == eta; }))
        << console("Destination").toStdString() << " " << console("ETA").toStdString() << ", expected "
        << eta.toStdString();
    // The voyage's rows, at the page's end.
    QQuickItem* ownFlick = item("aisOwnShipFlick");
    ASSERT_NE(ownFlick, nullptr);
    ownFlick->setProperty("contentY", 11 * ownFlick->property("contentHeight").toReal() / 19);
    screenshot("settings-ais-ownship");

    // An ended voyage leaves nothing of it on the page.
    ASSERT_TRUE(processor->deactivateVoyage());
    ASSERT_TRUE(ecs_test::waitUntil([processor] { return !processor->isVoyageActivated(); }));
    EXPECT_TRUE(ecs_test::waitUntil([&] { return console("Destination") == "Unknown" && console("ETA") == "N/D"; }))
        << console("Destination").toStdString() << " " << console("ETA").toStdString();
    processor->setTimeSource(velmora::ecs::utils::TimeSource::system());
    engine.setClock({});
    engineOwnShip->setAttribute(sdk_codes::VesselSog, std::numeric_limits<double>::quiet_NaN());
    ais->setOwnShipTarget(nullptr);
}

} // namespace

namespace {

// The Backup page lists what a search finds on a medium, newest first (a name in capitals is no
// backup of this console's making), and asks before a restore.
TEST_F(SettingsWidgetTest, TheBackupPageListsArchivesFoundOnAMediumAndAsksBeforeARestore)
{
    const QString media = g_settingsWidgetApp->systemRoot() + "/media/usb0";
    for (const char* name : {"083015-07032024_1.tar", "backups/101500-09032024_1.tar", "old/070000-01022024_1.tar",
                             "old/070000-01022024_1.TAR", "notes.txt"}) {
        const QString path = media + "/" + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    openSettingsThroughTheMenu();
    click("settingsTile_System");
    click("settingsTile_Backup");
    QObject* widget = item("settingsWidget");
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(widget->property("pending").toBool());
    QAbstractItemModel* backups = qobject_cast<QAbstractItemModel*>(settingsWidgetGui()->m_backupModel);
    ASSERT_NE(backups, nullptr);
    QAbstractItemModelTester tester(backups, QAbstractItemModelTester::FailureReportingMode::Fatal);

    click("searchButton");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !backups->property("searchInProgress").toBool() && backups->rowCount() == 3; },
                                    60000))
        << backups->rowCount();
    QStringList files;
    for (int row = 0; row < backups->rowCount(); ++row) {
        files << QFileInfo(backups->data(backups->index(row, 0), 258).toString()).fileName();
    }
    EXPECT_EQ(files, (QStringList{"101500-09032024_1.tar", "083015-07032024_1.tar", "070000-01022024_1.tar"}));
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("restoreButton2")); }));
    screenshot("backup-page-three-found");

    click("restoreButton0");
    QQuickItem* dialogApply = nullptr;
    ASSERT_TRUE(ecs_test::waitUntil([&] { return shown(dialogApply = item("backupConfirmApply")); }));
    EXPECT_EQ(dialogApply->property("text").toString(), "Restore");
    screenshot("backup-restore-confirmation");
    QTest::keyClick(window(), Qt::Key_Escape);
    ASSERT_TRUE(ecs_test::waitUntil([] { return !shown(item("backupConfirmApply")); }));
    EXPECT_EQ(backups->rowCount(), 3);
}

} // namespace
