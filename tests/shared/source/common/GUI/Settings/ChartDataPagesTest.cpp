/*
 * Drives the chart data pages of a running application through its window: tests click items found
 * by object name, then check both what the page shows and what models and settings hold. One
 * application serves the whole suite, so settings changed by one test are seen by the next. Tests
 * reach their page through the main menu or by switching the widget's mode, and wait for each page
 * or dialog to appear before using it. A QML warning raised during a test makes that test fail.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <functional>

#include "Bridge/MasterSlaveHandler.h"
#include "GUI/GuiBase.h"
#include "GUI/Senc/DatasetUpdateRecordsModel.h"
#include "GUI/Senc/SACertsModel.h"
#include "GUI/Senc/SencUpdateListModel.h"
#include "GUI/Senc/sencwidgetmodel.h"
#include "GUI/Settings/ChartObjectsModel.h"
#include "GUI/Settings/DisplayGroupsTreeModel.h"
#include "GUI/Settings/DisplayGroupTreeNode.h"
#include "GUI/Settings/SettingsModel.h"
#include "QmlWarnings.h"
#include "QuickPageHelpers.h"
#include "Settings/ChartSettings.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "app/App.h"
#include "managers/SencManagerStandIn.h"
#include "sdk/IChartCell.h"
#include "sdk/IChartDataSet.h"

using velmora::ecs::App;
using velmora::ecs::gui::GuiBase;

namespace {

// Owned by the suite: created in SetUpTestSuite() and deleted in TearDownTestSuite(). Helpers that
// go through it, such as senc(), work only in between.
ecs_test::StartedApplication* g_chartDataPagesApp = nullptr;

GuiBase* gui() { return App::GetInstance()->GetGui(); }
QQuickWindow* chartDataWindow() { return gui()->getQuickWindow(0); }

using ecs_test::findQuickItem;

// Searches the item tree on each call, so items that a page creates later are found, and no
// pointer is kept to one that may be gone. The result can be null.
QQuickItem* chartDataItem(const QString& name) { return findQuickItem(chartDataWindow()->contentItem(), name); }

// Walks up through the parents because an item's own opacity stays 1 while a parent is faded out.
// For a null item the loop does not run and the answer is true; click() copes with this by
// returning the lookup's result, which is then null.
bool chartDataShown(const QQuickItem* it)
{
    for (; it != nullptr; it = it->parentItem()) {
        if (!it->isVisible() || it->opacity() <= 0.0) {
            return false;
        }
    }
    return true;
}

void click(const QString& name)
{
    // Shown here also means not faded out, as the page's own waits take it.
    ASSERT_TRUE(ecs_test::clickWhenClickable(chartDataWindow(), [&] { return chartDataShown(chartDataItem(name)) ? chartDataItem(name) : nullptr; }))
        << name.toStdString();
}

// Waits for two swapped frames, since the first may have been under way before the update was
// asked for. The result is not checked: when the limit is reached, the caller simply goes on.
void drawn()
{
    int frames = 0;
    auto connection = QObject::connect(chartDataWindow(), &QQuickWindow::frameSwapped, [&] { ++frames; });
    chartDataWindow()->update();
    ecs_test::waitUntil([&] { return frames >= 2; }, 2000);
    // The handler writes to a local variable by reference, so it must be gone before the function
    // returns.
    QObject::disconnect(connection);
}

// A picture of the window for the record, when the run asks for pictures.
void screenshot(const char* name)
{
    const QString directory = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (directory.isEmpty()) {
        return;
    }
    // The condition never holds, so this is a plain pause before the picture is taken.
    ecs_test::waitUntil([] { return false; }, 300);
    drawn();
    QDir().mkpath(directory);
    EXPECT_TRUE(chartDataWindow()->grabWindow().save(directory + "/" + name + ".png")) << name;
}

// Milliseconds since the epoch for noon local time. Noon keeps the calendar date when the value is
// read in UTC: at UTC+1 it is 11:00 on the same day, while local midnight would fall on the day
// before.
int64_t day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch(); }

platform::SencManagerStandIn& senc() { return *g_chartDataPagesApp->sdk->sdkManager()->sencManager(); }

class ChartDataPagesTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // Installed before the application exists, and removed after it is deleted, so warnings
        // from loading and closing the QML are caught too.
        ecs_test::QmlWarnings::install();
        g_chartDataPagesApp = new ecs_test::StartedApplication;
        const QString presets = g_chartDataPagesApp->root.path() + "/presets/";
        // Presets must lie in the application's root before start(). QFile::copy does not create
        // directories, so the target is made first.
        QDir().mkpath(presets);
        for (const char* name : {"Base", "Full", "Standard"}) {
            QFile::copy(QString(SDK_PRESETS_DIR) + "/" + name + ".json", presets + name + ".json");
        }
        g_chartDataPagesApp->start();
        // The bridge would have given this console the master role; the pages under test need it.
        velmora::ecs::App::GetInstance()->GetMasterSlaveHandler()->setIsMaster(true);
    }
    static void TearDownTestSuite()
    {
        delete g_chartDataPagesApp;
        g_chartDataPagesApp = nullptr;
        ecs_test::QmlWarnings::remove();
    }
    void SetUp() override
    {
        ASSERT_NE(chartDataWindow(), nullptr);
        // Throws away what was collected before this test, such as warnings from start-up, so that
        // TearDown() reports only the test's own.
        ecs_test::QmlWarnings::take();
    }
    void TearDown() override
    {
        const QStringList warnings = ecs_test::QmlWarnings::take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }

    // A page of the settings menu's "Charts" tile, opened through the main menu.
    static void openChartsPage(const QString& tile)
    {
        // An open basement from an earlier test is closed first, so each page is opened from the
        // same state.
        QObject* basement = chartDataItem("basement");
        if (basement->property("visible").toBool()) {
            QMetaObject::invokeMethod(basement, "close");
        }
        // Puts the settings back on their first page, where the "Charts" tile is.
        gui()->m_settingsModel->goStart();
        click("buttonMenu");
        // Waits for full opacity, since chartDataShown() already accepts an item that is still
        // fading in.
        ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataItem("menuWidget")->opacity() >= 1.0; }));
        click("buttonSettings");
        ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("settingsMenu")); }));
        // The main menu must be gone before the tiles are clicked, or it could still lie over
        // them.
        ASSERT_TRUE(ecs_test::waitUntil([] { return !chartDataItem("menuWidget")->isVisible(); }));
        click("settingsTile_Charts");
        click("settingsTile_" + tile);
        QMetaObject::invokeMethod(basement, "maximize");
        // Moves the pointer to the top right corner, five pixels in from both edges, away from the
        // tile it last clicked.
        QTest::mouseMove(chartDataWindow(), QPoint(chartDataWindow()->width() - 5, 5));
    }
};

// Shows the installed certificates and permits, then asks to delete a selection that is empty.
TEST_F(ChartDataPagesTest, CertificatesPageListsCertificatesAndPermits)
{
    SACertsModel* certs = gui()->m_sencWidgetModel->GetSACertsModel();
    ASSERT_NE(certs, nullptr);
    SACertificate iho;
    iho.name = L"IHO";
    iho.engineBytes1 = "iho";
    iho.start = day(2024, 1, 1);
    iho.end = day(2031, 12, 31);
    iho.isIHO = true;
    // A copy, so both certificates share the same dates and differ in name, bytes and the IHO
    // flag.
    SACertificate primar = iho;
    primar.name = L"PRIMAR";
    primar.engineBytes1 = "primar";
    primar.isIHO = false;
    ASSERT_TRUE(senc().putCertificates({iho, primar}));
    // The second permit ended in 2020. It must still be listed, so the page shows three.
    const std::vector<Permit> permits{{L"VL300001", L"VL", day(2030, 3, 1)},
                                      {L"VL400001", L"VL", day(2020, 3, 1)},
                                      {L"NO4D0613", L"NO", day(2029, 6, 30)}};
    ASSERT_TRUE(senc().putPermits(permits));
    // The store and the page's model are filled separately: the calls above change the store,
    // these two hand the same entries to the model.
    certs->setCertsInstalled({iho, primar});
    certs->setPermitesInstalled(permits);

    openChartsPage("Certificates/Permits");
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("certificatesPage")); }));
    EXPECT_EQ(chartDataItem("certificatesList")->property("count").toInt(), 2);
    EXPECT_EQ(chartDataItem("permitsList")->property("count").toInt(), 3);
    EXPECT_TRUE(chartDataItem("deleteCertificateButton")->isEnabled());
    screenshot("certificates-page");

    // "Delete selected" with no box ticked: the page says so.
    click("permitCheck1");
    // The second click takes the tick away again, so the selection has been used but is empty.
    click("permitCheck1");
    click("deleteSelectedButton");
    // The confirmation comes before the check for an empty selection, so the message appears only
    // after this click.
    click("confirmDelete");
    ASSERT_TRUE(ecs_test::waitUntil([] {
        return chartDataItem("certificatesInfoText")->property("text").toString() == "Select permits for delete";
    }));
}

TEST_F(ChartDataPagesTest, ChartObjectsPageOnAUserPresetAndTheTreeEditor)
{
    auto* chart = App::GetInstance()->GetSettings()->chartSettings();
    // Saved before the page opens, so the page starts on a user preset and its combo box must show
    // that name.
    ASSERT_TRUE(chart->savePreset("Harbour"));
    openChartsPage("Chart objects");
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("chartObjectsPage")); }));
    EXPECT_EQ(chartDataItem("presetCombo")->property("currentText").toString(), "Harbour");
    EXPECT_TRUE(chartDataItem("presetSave")->isEnabled());
    EXPECT_TRUE(chartDataItem("group:viewing_group.21040")->isEnabled());
    screenshot("chart-objects-user-preset");

    // A standard preset disables the standard and additional groups.
    auto* objects = gui()->m_chartObjectsModel;
    ASSERT_TRUE(objects->loadPreset("Standard"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return !chartDataItem("group:viewing_group.21040")->isEnabled(); }));
    // Text groups can still be changed under a standard preset, unlike the viewing group above.
    EXPECT_TRUE(chartDataItem("group:texts.11")->isEnabled());
    EXPECT_FALSE(chartDataItem("presetSave")->isEnabled());
    // Back to the user preset, on which the rest of the test works.
    ASSERT_TRUE(objects->loadPreset("Harbour"));

    // A standard name typed as a new preset: the store refuses it.
    click("presetSaveAs");
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("newPresetDialog")); }));
    // Sets the combo box's edit text directly instead of typing it key by key.
    chartDataItem("newPresetName")->setProperty("editText", "Standard");
    click("newPresetSave");
    // The name is already taken, so the page asks about overwriting first. The store refuses only
    // once that is confirmed.
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("overwritePresetDialog")); }));
    click("overwritePresetSave");
    ASSERT_TRUE(ecs_test::waitUntil([] {
        return chartDataItem("chartObjectsInfoText")->property("text").toString() == "Error: can't save display mode preset";
    }));

    click("customizeDisplay");
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("displayGroupsTreeEditor")); }));
    auto* tree = objects->treeModel();
    ASSERT_TRUE(ecs_test::waitUntil([tree] { return tree->rowCount() > 0; }));
    // The second row at the top level. The next line makes sure it is the expected group, so a
    // changed order fails there and not in a later check.
    const QModelIndex display = tree->index(1, 0);
    ASSERT_EQ(QString::fromStdWString(tree->getNodeByIndex(display)->group()->key), "viewing_group.20000");
    tree->onGroupCheckboxClicked(display);
    // Role 257 is Qt::UserRole + 1 and gives a list whose first value is the tick. Switching off
    // the parent must switch off its first child as well.
    EXPECT_FALSE(tree->data(tree->index(0, 0, display), 257).toList().value(0).toBool());
    screenshot("tree-editor-standard-switched");
    click("treeEditorCancel");
    // Cancel drops the edit: the group was switched off in the editor's tree but is still visible
    // in the page's model.
    EXPECT_TRUE(objects->isDisplayGroupVisible("viewing_group.20000"));
}

// The chart viewing date is picked on calendars: one day for a set date, a span for a range.
TEST_F(ChartDataPagesTest, ViewingDatesArePickedOnCalendars)
{
    using velmora::ecs::settings::ChartSettings;
    auto* chart = App::GetInstance()->GetSettings()->chartSettings();
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    auto setting = [chart](ChartSettings::E_ChartSettings key) { return chart->getSetting(key).toString(); };
    // The suite shares one set of settings, so all four are given known values before the page
    // opens. View type 0 shows no date field, 1 a single date and 2 a range.
    chart->setSetting(ChartSettings::CHART_OBJECTS_VIEWING_DATE, QString());
    chart->setSetting(ChartSettings::CHART_OBJECTS_START_VIEWING_DATE, "01.03.2026");
    chart->setSetting(ChartSettings::CHART_OBJECTS_END_VIEWING_DATE, QString());
    chart->setSetting(ChartSettings::CHART_OBJECTS_VIEW_TYPE, 0);
    openChartsPage("Chart objects");
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("chartObjectsPage")); }));
    // With view type 0 the empty date must stay empty; filling in today belongs to type 1.
    EXPECT_FALSE(chartDataShown(chartDataItem("viewingDateField")));
    EXPECT_TRUE(setting(ChartSettings::CHART_OBJECTS_VIEWING_DATE).isEmpty());

    // A set date that is empty reads as today and is stored so.
    chart->setSetting(ChartSettings::CHART_OBJECTS_VIEW_TYPE, 1);
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("viewingDateField")); }));
    EXPECT_EQ(chartDataItem("viewingDateField")->property("text").toString(), today);
    EXPECT_EQ(setting(ChartSettings::CHART_OBJECTS_VIEWING_DATE), today);

    chart->setSetting(ChartSettings::CHART_OBJECTS_VIEWING_DATE, "15.03.2026");
    // The date block is at the foot of the page.
    QQuickItem* flickable = chartDataItem("chartObjectsFlickable");
    // Scrolls to the end so the field can be clicked. A content height of 1500 in a view of 600
    // gives 900; content shorter than the view would give a negative value, hence the lower bound
    // of 0.
    flickable->setProperty("contentY", std::max(0.0, flickable->property("contentHeight").toReal() - flickable->height()));
    click("viewingDateField");
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("viewingDateCalendar")); }));
    // Modal: the page behind takes no input.
    EXPECT_FALSE(chartDataItem("viewingDateType")->isEnabled());
    EXPECT_EQ(chartDataItem("viewingDateCalendar.picked")->property("text").toString(), "15.03.2026");
    // The calendar opens on the month of the stored date, March 2026, so one step forward brings
    // up April.
    click("viewingDateCalendar.nextMonth");
    click("viewingDateCalendar.day_02.04.2026");
    screenshot("chart-objects-viewing-date-calendar");
    click("viewingDateCalendar.accept");
    ASSERT_TRUE(ecs_test::waitUntil([] { return !chartDataShown(chartDataItem("viewingDateCalendar")); }));
    // Checked after the calendar has closed: accepting must write the picked day to the settings,
    // and the field must follow.
    EXPECT_EQ(setting(ChartSettings::CHART_OBJECTS_VIEWING_DATE), "02.04.2026");
    EXPECT_EQ(chartDataItem("viewingDateField")->property("text").toString(), "02.04.2026");
    EXPECT_TRUE(chartDataItem("viewingDateType")->isEnabled());

    // A range with one end empty shows today at both ends and stores nothing.
    chart->setSetting(ChartSettings::CHART_OBJECTS_VIEW_TYPE, 2);
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("viewingPeriodField")); }));
    // The start is still 01.03.2026 in the settings, yet the field shows today twice, because a
    // range needs both ends.
    EXPECT_EQ(chartDataItem("viewingPeriodField")->property("text").toString(), today + " - " + today);
    EXPECT_TRUE(setting(ChartSettings::CHART_OBJECTS_END_VIEWING_DATE).isEmpty());

    // Picked backwards, the span is stored in order; a cancelled pick changes nothing.
    chart->setSetting(ChartSettings::CHART_OBJECTS_END_VIEWING_DATE, "03.03.2026");
    // Now that both ends are set, the field shows them. It is read without a wait, so it must
    // follow the setting at once.
    ASSERT_EQ(chartDataItem("viewingPeriodField")->property("text").toString(), "01.03.2026 - 03.03.2026");
    click("viewingPeriodField");
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("viewingPeriodCalendar")); }));
    // The later day is clicked first. Picking 19 and then 9 must give 09.03.2026 - 19.03.2026.
    click("viewingPeriodCalendar.day_19.03.2026");
    click("viewingPeriodCalendar.day_09.03.2026");
    EXPECT_EQ(chartDataItem("viewingPeriodCalendar.picked")->property("text").toString(), "09.03.2026 - 19.03.2026");
    screenshot("chart-objects-viewing-period-calendar");
    click("viewingPeriodCalendar.accept");
    ASSERT_TRUE(ecs_test::waitUntil([] { return !chartDataShown(chartDataItem("viewingPeriodCalendar")); }));
    EXPECT_EQ(setting(ChartSettings::CHART_OBJECTS_START_VIEWING_DATE), "09.03.2026");
    EXPECT_EQ(setting(ChartSettings::CHART_OBJECTS_END_VIEWING_DATE), "19.03.2026");
    EXPECT_EQ(chartDataItem("viewingPeriodField")->property("text").toString(), "09.03.2026 - 19.03.2026");
    screenshot("chart-objects-viewing-period");

    click("viewingPeriodField");
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("viewingPeriodCalendar")); }));
    click("viewingPeriodCalendar.day_25.03.2026");
    // One click gives only the first end of a new span, and half a span cannot be accepted.
    EXPECT_FALSE(chartDataItem("viewingPeriodCalendar.accept")->isEnabled());
    click("viewingPeriodCalendar.cancel");
    ASSERT_TRUE(ecs_test::waitUntil([] { return !chartDataShown(chartDataItem("viewingPeriodCalendar")); }));
    // The click on the 25th never reached the settings, so the span accepted earlier is still
    // there.
    EXPECT_EQ(setting(ChartSettings::CHART_OBJECTS_START_VIEWING_DATE), "09.03.2026");
    // Returns to the type without dates for the tests that follow on the same application.
    chart->setSetting(ChartSettings::CHART_OBJECTS_VIEW_TYPE, 0);
}

// Follows one update of a cell from the history list to its details, onto the chart and back
// again.
TEST_F(ChartDataPagesTest, UpdateHistoryAndAnUpdateShownOnTheChart)
{
    auto* list = gui()->m_sencWidgetModel->GetSencUpdateListModel();
    ASSERT_NE(list, nullptr);
    std::shared_ptr<IChartCell> harbour;
    std::vector<std::shared_ptr<IChartDataSet>> datasets;
    senc().getDatasets(datasets);
    for (const auto& dataset : datasets) {
        // A new list for each dataset, so cells of an earlier one are not looked at twice.
        std::vector<std::shared_ptr<IChartCell>> cells;
        dataset->getCells({}, cells);
        for (const auto& cell : cells) {
            QString name;
            // The name is filled in by the call and is compared only when the call succeeds. If no
            // cell matches, the pointer stays null and the assertion after the loops ends the
            // test.
            if (cell->getName(name) && name == "VL400001") {
                harbour = cell;
            }
        }
    }
    ASSERT_TRUE(harbour);
    list->prepareDatasetUpdateHistory(harbour);
    // Needs the history prepared just before, since the number refers to an update in that list.
    ASSERT_TRUE(list->reject(3));

    QObject* basement = chartDataItem("basement");
    // Parameters of a QML function without types are QVariant to Qt's meta-object system, so both
    // arguments have to be wrapped or the method is not found.
    QMetaObject::invokeMethod(basement, "showBasementWidget", Q_ARG(QVariant, QVariant("SencWidget")),
                              Q_ARG(QVariant, QVariant(true)));
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("sencWidgetRoot")); }));
    // Prepared once more, so that the history on the page is taken after the rejection and with
    // the widget open.
    list->prepareDatasetUpdateHistory(harbour);
    // Mode 6 selects the update list and mode 7 the details of one update. Setting the property
    // stands in for the clicks that would lead there.
    chartDataItem("sencWidgetRoot")->setProperty("mode", 6);
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("encUpdateListPage")); }));
    EXPECT_EQ(chartDataItem("sencWidgetTitle")->property("text").toString(), "VL400001");
    screenshot("update-history");

    // Chooses the update before switching to the details page, so the page has its content when it
    // opens.
    list->showUpdate(3);
    chartDataItem("sencWidgetRoot")->setProperty("mode", 7);
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("encUpdateInfoPage")); }));
    EXPECT_EQ(chartDataItem("encUpdateShowButton")->property("text").toString(), "Show on chart");
    click("encUpdateShowButton");
    // The button's text tells the state: it offers to hide the update once the chart shows it.
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataItem("encUpdateShowButton")->property("text").toString() == "Hide from chart"; }));
    // Centred on the moved buoy, which the chart marks.
    list->getUpdateRecordsModel()->centre(0);
    screenshot("update-objects-shown");
    click("encUpdateInfoBack");
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("encUpdateListPage")); }));
    // Leaving the details page must not hide the cell itself.
    EXPECT_TRUE(harbour->isVisible());
    // Going back from the list leads to the page of cells, although this test did not come from
    // there.
    click("encUpdateListBack");
    ASSERT_TRUE(ecs_test::waitUntil([] { return chartDataShown(chartDataItem("encsPage")); }));
}

} // namespace
