/*
 * Tests the abbreviation texts and the on/off state of the tooltips inside one started application
 * that the whole suite shares. A change of the display setting has to reach the controller, which
 * announces it by a signal, and the text the main window returns to QML callers. Because settings
 * and controller outlive a single test, the tests put back what they change and the fixture
 * switches the tooltips on again after each one. Controllers built locally show that the state is
 * read at construction and followed afterwards.
 */
#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QQuickWindow>
#include <QSignalSpy>

#include "GUI/GuiBase.h"
#include "GUI/Settings/TooltipController.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "app/App.h"

using velmora::ecs::App;
using velmora::ecs::gui::GuiBase;
using velmora::ecs::gui::TooltipController;
using velmora::ecs::settings::EcsSettings;

namespace {

ecs_test::StartedApplication* g_tooltipControllerApp = nullptr;

GuiBase* tooltipGui()
{
    return App::GetInstance()->GetGui();
}

TooltipController* tooltips()
{
    return tooltipGui()->m_tooltipController;
}

EcsSettings* ecs()
{
    return App::GetInstance()->GetSettings()->ecsSettings();
}

// The main window's tooltip text for an abbreviation named as QML names it.
QString windowTooltip(const char* key)
{
    QVariant result;
    // The function is called by name through the meta-object, with QVariant for argument and
    // result. If the call fails, the expectation reports it and the returned text is empty.
    EXPECT_TRUE(QMetaObject::invokeMethod(tooltipGui()->getQuickWindow(0), "tooltipText", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QString::fromLatin1(key))));
    return result.toString();
}

class TooltipControllerTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        g_tooltipControllerApp = new ecs_test::StartedApplication;
        g_tooltipControllerApp->start();
    }
    static void TearDownTestSuite()
    {
        delete g_tooltipControllerApp;
        g_tooltipControllerApp = nullptr;
    }
    // A missing controller fails here, before a test body can dereference the null pointer.
    void SetUp() override { ASSERT_NE(tooltips(), nullptr); }
    // Runs even when an assertion ended the test early, so the next test starts with the tooltips
    // on.
    void TearDown() override { ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_TOOLTIPS, true, false); }
};

TEST_F(TooltipControllerTest, EachAbbreviationHasItsTextAndNothingOutsideTheRange)
{
    struct Case {
        int value;
        const char* text;
    };
    // The last three rows lie outside the abbreviations: the end marker itself, a value below zero
    // and one far above the range. They must give an empty text.
    const Case cases[] = {{TooltipController::ACK, "Acknowledge"},
                          {TooltipController::UKC, "Under keel clearance"},
                          {TooltipController::TCPA_FILTER, "TCPA filter"},
                          {TooltipController::M_NAVTEX, "NAVTEX"},
                          {TooltipController::M_SHUT, "Off | Reboot"},
                          {TooltipController::LAST_ITEM, ""},
                          {-1, ""},
                          {1000, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(tooltips()->getAbbrevStr(static_cast<TooltipController::Abbreviation>(c.value)), c.text) << c.value;
    }
    EXPECT_EQ(TooltipController::UKC, 114);
    EXPECT_EQ(TooltipController::LAST_ITEM, 115);
    // Every value below the last has a text of its own.
    const QMetaEnum names = QMetaEnum::fromType<TooltipController::Abbreviation>();
    // 115 abbreviations with the values 0 to 114, plus LAST_ITEM, make 116 keys. A new
    // abbreviation changes this count and the two values checked above.
    EXPECT_EQ(names.keyCount(), 116);
    for (int value = 0; value < TooltipController::LAST_ITEM; ++value) {
        EXPECT_FALSE(tooltips()->getAbbrevStr(static_cast<TooltipController::Abbreviation>(value)).isEmpty())
            << names.valueToKey(value);
    }
}

TEST_F(TooltipControllerTest, TheSettingSwitchesTheTooltipsWithoutARestart)
{
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_TOOLTIPS, true, false);
    ASSERT_TRUE(tooltips()->enabled());
    EXPECT_EQ(windowTooltip("COG"), "Course over ground");
    EXPECT_EQ(windowTooltip("LAST_ITEM"), "");

    // Kept so that the shared settings can be put back at the end.
    const QVariant distance = ecs()->getSetting(EcsSettings::UNITS_DISTANCE);
    const QVariant dateFormat = ecs()->getSetting(EcsSettings::UNITS_DATE_FORMAT);
    // The spy starts after the tooltips were switched on, so the counts below cover only the
    // changes that follow.
    QSignalSpy changed(tooltips(), &TooltipController::enabledChanged);
    // Changes to other settings must neither emit the signal nor alter the state.
    ecs()->setSetting(EcsSettings::UNITS_DISTANCE, 1, false);
    ecs()->setSetting(EcsSettings::UNITS_DATE_FORMAT, 2, false);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(tooltips()->enabled());

    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_TOOLTIPS, false, false);
    EXPECT_FALSE(tooltips()->enabled());
    EXPECT_EQ(changed.count(), 1);
    // With the tooltips off, the window answers with an empty text even for a known abbreviation.
    EXPECT_EQ(windowTooltip("COG"), "");

    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_TOOLTIPS, true, false);
    EXPECT_TRUE(tooltips()->enabled());
    EXPECT_EQ(changed.count(), 2);
    ecs()->setSetting(EcsSettings::UNITS_DISTANCE, distance, false);
    ecs()->setSetting(EcsSettings::UNITS_DATE_FORMAT, dateFormat, false);
}

TEST_F(TooltipControllerTest, SettingTheStoredValueEmitsNothing)
{
    QSignalSpy changed(tooltips(), &TooltipController::enabledChanged);
    const bool now = tooltips()->enabled();
    tooltips()->setEnabled(now);
    EXPECT_EQ(changed.count(), 0);
    // The first call flips the state and emits; the second repeats the stored value, so the count
    // stays at 1.
    tooltips()->setEnabled(!now);
    tooltips()->setEnabled(!now);
    EXPECT_EQ(changed.count(), 1);
    // Later tests use the same controller, so its state is put back.
    tooltips()->setEnabled(now);
}

TEST_F(TooltipControllerTest, ANewControllerStartsFromTheSetting)
{
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_TOOLTIPS, false, false);
    // Built while the setting is off and kept alive across the next change, to test both the
    // initial read and the update.
    TooltipController off;
    EXPECT_FALSE(off.enabled());
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_TOOLTIPS, true, false);
    TooltipController on;
    EXPECT_TRUE(on.enabled());
    // The earlier one followed the change too.
    EXPECT_TRUE(off.enabled());
}

} // namespace
