// The logbook window over a seeded voyage as the navigator sees it. Each step checks what the
// page shows; with ECS_SCREENSHOT_DIR set it also leaves a picture of the screen.
#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Logbook/EventModel.h"
#include "GUI/Logbook/LOPsModel.h"
#include "GUI/Logbook/LogBookAlertModel.h"
#include "GUI/Logbook/LogbookModel.h"
#include "GUI/Logbook/LogbookSettingsModel.h"
#include "GUI/Logbook/ObservationsModel.h"
#include "GUI/Logbook/SentencesModel.h"
#include "GUI/Logbook/StandartPositionModel.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "GUI/Settings/TooltipController.h"
#include "QmlWarnings.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "QuickPageHelpers.h"
#include "app/App.h"
#include "layers/EventMarksLayerStandIn.h"
#include "layers/LogbookTrackLayerStandIn.h"
#include "logbook/LogbookDaySeeder.h"
#include "logbook/LogbookStandIn.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::gui::LogbookBaseModel;
using velmora::ecs::gui::LogbookModel;

namespace {

// The suite shares one running application, its logbook and the logbook's directory. They are made
// in SetUpTestSuite and taken down in TearDownTestSuite, so the loaded page, column visibility and
// seeded records carry over from one test to the next.
ecs_test::StartedApplication* g_logbookScreensApp = nullptr;
// Shared with the application through setLogBook, which is why teardown clears the application's
// logbook before this pointer is reset.
std::shared_ptr<platform::LogbookStandIn> g_logbookScreensLogbook;
// Holds the logbook's files and the picture that the first event mark points to, so it has to
// outlive the logbook.
QTemporaryDir* g_logbookScreensLogbookDir = nullptr;

LogbookModel* logbookWindow()
{
    return App::GetInstance()->GetGui()->m_logbookModel;
}

QQuickWindow* logbookQuickWindow()
{
    return App::GetInstance()->GetGui()->getQuickWindow(0);
}

// Depth-first search of the visual tree: a child is tested before its own children, and the first
// match wins, hidden or not. It walks childItems, because an item's visual parent need not be its
// QObject parent. A null root gives null.
QQuickItem* findLogbookItem(QQuickItem* root, const QString& name)
{
    if (root == nullptr) {
        return nullptr;
    }
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) {
            return child;
        }
        if (QQuickItem* found = findLogbookItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Gives null while no item of that name is in the window, which the waits below use as their sign
// that a page has not loaded yet. Calls that use the result directly rely on the item being there.
QQuickItem* logbookItem(const char* name)
{
    return findLogbookItem(logbookQuickWindow()->contentItem(), QString::fromLatin1(name));
}

// The condition never holds, so the wait runs for its whole time. It is a fixed pause for layout
// and drawing that offer no state to poll.
void settle(int ms = 300)
{
    ecs_test::waitUntil([] { return false; }, ms);
}

void logbookScreenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    // An unset variable reads as an empty string, so an ordinary run stops here and takes no
    // picture.
    if (dir.isEmpty()) {
        return;
    }
    // Saving an image does not create its directory, so the whole path is made first; one that
    // already exists is no error.
    QDir().mkpath(dir);
    EXPECT_TRUE(logbookQuickWindow()->grabWindow().save(dir + "/" + name + ".png")) << name.toStdString();
}

// A failed ASSERT returns from this helper and not from the calling test, which goes on with its
// next line. The null check comes first because the wait calls into the page.
void waitIdle(LogbookBaseModel* page)
{
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(ecs_test::waitUntil([page] { return !page->isBusy(); }));
}

// Loads a page into the window and waits for its table and its refresh (the rows it should read).
void loadPage(const char* file, const char* table, LogbookBaseModel* page, int rows, int selectorIndex)
{
    // The selector and the loader are set separately, so the caller must pass an index that
    // belongs to the file: 0 for the track, 2 for alerts, 3 for settings, 4 for events, 5 for
    // observations, 6 for sentences.
    logbookItem("LogbookPageSelector")->setProperty("currentIndex", selectorIndex);
    QQuickItem* loader = logbookItem("LogbookPageLoader");
    ASSERT_NE(loader, nullptr);
    loader->setProperty("source", QStringLiteral("qrc:/common/qml/LogbookWidget/Pages/") + file);
    // The table appears once the new page is built; until then the lookup by name gives null.
    ASSERT_TRUE(ecs_test::waitUntil([table] { return logbookItem(table) != nullptr; })) << file;
    // Both halves are needed. Rows left from an earlier load could already match the count while a
    // refresh runs, and a page whose refresh has not begun is idle too. The count must match
    // exactly, so records are seeded before the page is loaded.
    ASSERT_TRUE(ecs_test::waitUntil([page, rows] { return page->rowCount() == rows && !page->isBusy(); }, 20000))
        << file << " " << page->rowCount();
    settle(300);
}

class LogbookScreensTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_logbookScreensLogbookDir = new QTemporaryDir;
        g_logbookScreensLogbook = std::make_shared<platform::LogbookStandIn>(g_logbookScreensLogbookDir->path());
        // Two hours of today's voyage from 06:00, so the pages' own span covers it.
        platform::LogbookDaySeeder::Options options;
        // The date and time are taken as local time and turned into milliseconds since the epoch,
        // the unit that the marks and the observation below use as well.
        options.dayStartMs =
            static_cast<uint64_t>(QDateTime(QDate::currentDate(), QTime(6, 0)).toMSecsSinceEpoch());
        // The track page is later expected to hold 7200 rows, one for each of these seconds.
        options.seconds = 7200;
        // 7200 s at 5 a second gives the 36000 rows expected on the sentences page.
        options.sentencesPerSecond = 5;
        // 7200 / 240 gives the 30 rows expected on the alerts page. A change to the length or to
        // this interval must be carried into that number.
        options.alertEveryS = 240;
        options.settingsEveryS = 160; // 45 records: pages of 20, 20 and 5
        // Out of the chart fixture's harbour.
        options.startLat = 59.885;
        options.startLon = 10.655;
        platform::LogbookDaySeeder::Counts counts;
        ASSERT_TRUE(platform::LogbookDaySeeder::seedDay(*g_logbookScreensLogbook, options, counts));
        // Installed before the application exists, so that warnings raised while its QML loads are
        // collected too.
        ecs_test::QmlWarnings::install();
        g_logbookScreensApp = new ecs_test::StartedApplication;
        // Set between construction and start(), so that the application already has the seeded
        // logbook when it starts.
        App::GetInstance()->setLogBook(g_logbookScreensLogbook);
        g_logbookScreensApp->start();
        // Kept for the tests, which place their own records and spans relative to the start of the
        // voyage.
        dayStartMs = options.dayStartMs;
    }
    static void TearDownTestSuite()
    {
        // Taken down from the user to the used: first the application, then the logbook it was
        // given, then the directory under the logbook's files.
        delete g_logbookScreensApp;
        g_logbookScreensApp = nullptr;
        App::GetInstance()->setLogBook({});
        g_logbookScreensLogbook.reset();
        delete g_logbookScreensLogbookDir;
        ecs_test::QmlWarnings::remove();
    }
    static inline uint64_t dayStartMs = 0;
};

// Items under `root` named `name`, in the order of the item tree.
void findItems(QQuickItem* root, const QString& name, QList<QQuickItem*>& out)
{
    // Appends to `out` without clearing it, and searches below a match as well, so nested items of
    // the same name are all found. `root` must not be null.
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) {
            out << child;
        }
        findItems(child, name, out);
    }
}

// Rests the pointer on `target` and waits for its tooltip to show with `text`. The pointer goes
// where the last frame drew the target: a table still lays out its header in the frame after its
// rows, which moves the rows down by the header's height.
bool tooltipShows(QQuickItem* target, const char* tooltipName, const QString& text, const QString& picture)
{
    // A guarded pointer, because the waits below let the window work on, and a table that rebuilds
    // its header meanwhile destroys the tooltip with it.
    QPointer<QObject> tip = target->findChild<QObject*>(QString::fromLatin1(tooltipName));
    if (tip == nullptr) {
        return false;
    }
    if (!ecs_test::waitForFrame(logbookQuickWindow())) {
        ADD_FAILURE() << "the window drew no frame";
        return false;
    }
    // The tooltip was found among the target's children, so its loss stands for the loss of the
    // target. `target` is a plain pointer and must not be used after that.
    if (tip == nullptr) {
        ADD_FAILURE() << "the target went before the frame showed it";
        return false;
    }
    // The middle of the target in scene coordinates, which the window's mouse events use. A target
    // 80 wide and 20 high is entered at (40, 10) from its own corner.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseMove(logbookQuickWindow(), centre.toPoint());
    // A destroyed tooltip ends the wait as well, so that the loss is reported at once and not as a
    // timeout.
    const bool shown = ecs_test::waitUntil([&tip] { return tip == nullptr || tip->property("visible").toBool(); });
    if (tip == nullptr) {
        ADD_FAILURE() << "the tooltip went before it showed";
        return false;
    }
    // Read before the pause and the picture, during which the tooltip could still be destroyed.
    const QString shownText = tip->property("text").toString();
    settle();
    logbookScreenshot(picture);
    // Moves the pointer off the target into the window's corner, so that the next call starts with
    // no tooltip held open by it.
    QTest::mouseMove(logbookQuickWindow(), QPoint(5, 5));
    return shown && shownText == text;
}

// With tooltips on, a table header or a settings caption that names an abbreviation explains
// it while the pointer rests on it. First in the suite: the window as it starts.
TEST_F(LogbookScreensTest, HeadersAndCaptionsExplainTheirAbbreviations)
{
    using velmora::ecs::gui::TooltipController;
    TooltipController* tooltips = App::GetInstance()->GetGui()->m_tooltipController;
    ASSERT_NE(tooltips, nullptr);
    tooltips->setEnabled(true);
    QVariant result;
    // A function written in QML takes and returns its values as QVariant, so the arguments are
    // wrapped and `result` is needed even though it is not read.
    ASSERT_TRUE(QMetaObject::invokeMethod(logbookQuickWindow(), "showBasementWidget", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QStringLiteral("Logbook")), Q_ARG(QVariant, true)));
    ASSERT_TRUE(ecs_test::waitUntil([] { return logbookItem("LogbookPageLoader") != nullptr; }));
    // The page area as high as it goes, so that the captions are on screen.
    QQuickItem* basement = logbookItem("basement");
    ASSERT_NE(basement, nullptr);
    basement->setProperty("height", basement->property("maxSize"));

    logbookItem("LogbookPageSelector")->setProperty("currentIndex", 5);
    logbookItem("LogbookPageLoader")->setProperty("source",
                                           QStringLiteral("qrc:/common/qml/LogbookWidget/Pages/ObservationsTable.qml"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return logbookItem("LogbookObservationsTable") != nullptr; }));
    // The page's refresh rebuilds the header: looked at once it is done.
    waitIdle(logbookWindow()->logbookObservationsModel());
    // The end of the refresh does not mean that the new header is laid out, and the pointers
    // gathered next must belong to the header that stays.
    settle(500);
    QList<QQuickItem*> headers;
    findItems(logbookItem("LogbookObservationsTable"), QStringLiteral("LogbookTableHeader"), headers);
    QStringList shown;
    QQuickItem* utcHeader = nullptr;
    for (QQuickItem* header : headers) {
        // The table view also keeps a hidden header row of its own.
        if (!header->isVisible()) {
            continue;
        }
        const QString tip = header->property("tooltip").toString();
        if (!tip.isEmpty()) {
            shown << tip;
            // The tooltips are compared with the controller's own strings and not with literals,
            // so the check does not depend on their wording.
            if (tip == tooltips->getAbbrevStr(TooltipController::UTC)) {
                utcHeader = header;
            }
        }
    }
    // Compares the whole list in tree order: the UTC header has to come before the LAMBDA one, and
    // a third header with a tooltip would fail the test.
    EXPECT_EQ(shown, (QStringList{tooltips->getAbbrevStr(TooltipController::UTC),
                                  tooltips->getAbbrevStr(TooltipController::LAMBDA)}));
    ASSERT_NE(utcHeader, nullptr);
    EXPECT_TRUE(tooltipShows(utcHeader, "LogbookTableHeaderTooltip", tooltips->getAbbrevStr(TooltipController::UTC),
                             "z1-header-tooltip"));

    auto* settings = logbookWindow()->logbookSettingsModel();
    logbookItem("LogbookPageSelector")->setProperty("currentIndex", 3);
    logbookItem("LogbookPageLoader")->setProperty("source", QStringLiteral("qrc:/common/qml/LogbookWidget/Pages/SettingsView.qml"));
    // The first part keeps the wait from ending on a page that is idle but has not counted its
    // records yet.
    ASSERT_TRUE(ecs_test::waitUntil([settings] { return settings->totalPages() > 0 && !settings->isBusy(); }, 20000));
    settle();
    QList<QQuickItem*> found;
    findItems(logbookItem("LogbookSettingsTable"), QStringLiteral("LogbookSettingsCaption"), found);
    // Guarded pointers, because the tooltip check and the pauses below give the page time to
    // destroy captions. The last loop takes a null one as gone.
    QList<QPointer<QQuickItem>> captions;
    for (QQuickItem* caption : found) {
        captions << caption;
    }
    QQuickItem* activation = nullptr;
    // This caption carries two abbreviations, so its tooltip is both explanations joined by a bar,
    // RADAR first. The match is on the full text, so the other order would not be found.
    const QString radarAndAis = tooltips->getAbbrevStr(TooltipController::RADAR) + " | " +
                                tooltips->getAbbrevStr(TooltipController::AIS);
    for (const QPointer<QQuickItem>& caption : captions) {
        // A hidden caption may carry the same text, but the pointer cannot rest on it.
        if (caption->property("tooltip").toString() == radarAndAis && caption->isVisible()) {
            activation = caption;
        }
    }
    ASSERT_NE(activation, nullptr);
    EXPECT_TRUE(tooltipShows(activation, "LogbookSettingsCaptionTooltip", radarAndAis, "z2-settings-caption-tooltip"));

    // Off again, the texts go.
    tooltips->setEnabled(false);
    settle();
    for (const QPointer<QQuickItem>& caption : captions) {
        EXPECT_TRUE(caption == nullptr || caption->property("tooltip").toString().isEmpty());
    }
    // The window left on its first page, as it opens.
    logbookItem("LogbookPageSelector")->setProperty("currentIndex", 0);
    // The next test waits for the track table without loading a page itself, so it depends on this
    // one being left in the window.
    logbookItem("LogbookPageLoader")->setProperty("source", QStringLiteral("qrc:/common/qml/LogbookWidget/Pages/StandartPosition.qml"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return logbookItem("LogbookTrackTable") != nullptr; }));
    EXPECT_TRUE(ecs_test::QmlWarnings::take().isEmpty()) << ecs_test::QmlWarnings::take().join("\n").toStdString();
}

TEST_F(LogbookScreensTest, TheWindowOverASeededVoyage)
{
    QVariant result;
    ASSERT_TRUE(QMetaObject::invokeMethod(logbookQuickWindow(), "showBasementWidget", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QStringLiteral("Logbook")), Q_ARG(QVariant, true)));
    // No page is chosen here: the track table has to come with the window's first page.
    ASSERT_TRUE(ecs_test::waitUntil([] { return logbookItem("LogbookTrackTable") != nullptr; }));
    // The page area as high as the navigator may drag it.
    QQuickItem* basement = logbookItem("basement");
    ASSERT_NE(basement, nullptr);
    basement->setProperty("height", basement->property("maxSize"));
    auto* track = logbookWindow()->logbookStandartPosModel();
    // One row for each second of the two seeded hours.
    ASSERT_TRUE(ecs_test::waitUntil([track] { return track->rowCount() == 7200 && !track->isBusy(); }, 20000));
    settle();
    // Every column shown.
    for (const char* key : {"cbNavMode", "cbHDOP", "cbCOG", "cbSOG", "cbStw", "cbHDG", "cbDpt"}) {
        track->setVisibilityColumn(QString::fromLatin1(key), true);
    }
    settle();
    logbookScreenshot("x1-track-page");

    track->setObjectsVisibility(true);
    waitIdle(track);
    settle(500);
    IScene* scene = App::GetInstance()->GetGui()->getScene(QStringLiteral("main"));
    // Layers are fetched by position. If another kind of layer stood at index 4, the cast would
    // give null and the test would stop at the next line.
    auto* trackLayer = dynamic_cast<platform::LogbookTrackLayerStandIn*>(scene->getSDKScene()->getSceneLayer(4));
    ASSERT_NE(trackLayer, nullptr);
    EXPECT_TRUE(track->isObjectsVisible());
    // The voyage starts at 59.885, 10.655, so the centre lies 0.02 degrees north and 0.065 degrees
    // east of that start.
    scene->getSDKScene()->setSceneCenter(QGeoCoordinate(59.905, 10.72));
    settle(500);
    logbookScreenshot("x2-track-on-chart");
    // Taken off the chart again, so that the later pictures do not show the track under their own
    // objects.
    track->setObjectsVisibility(false);
    waitIdle(track);

    auto* alerts = logbookWindow()->logbookAlertModel();
    loadPage("Alerts.qml", "LogbookAlertsTable", alerts, 30, 2);
    logbookScreenshot("x3-alerts-page");

    auto* settings = logbookWindow()->logbookSettingsModel();
    logbookItem("LogbookPageSelector")->setProperty("currentIndex", 3);
    QQuickItem* loader = logbookItem("LogbookPageLoader");
    // The page's own refresh ends with a table rebuilt on page 0.
    QSignalSpy rebuilt(settings, &velmora::ecs::gui::LogbookSettingsModel::resetTable);
    loader->setProperty("source", QStringLiteral("qrc:/common/qml/LogbookWidget/Pages/SettingsView.qml"));
    // 45 records at 20 a page fill pages of 20, 20 and 5. loadPage does not fit here, as it waits
    // for a row count and not for pages.
    ASSERT_TRUE(ecs_test::waitUntil(
        [&] { return !rebuilt.isEmpty() && settings->totalPages() == 3 && !settings->isBusy(); }, 20000));
    settle(300);
    EXPECT_EQ(settings->totalPages(), 3);
    // Pages count from 0, so this is the second of three. It must come after the refresh, whose
    // end would put the table back on page 0.
    settings->setCurrPageNumb(1);
    settle(500);
    EXPECT_EQ(settings->currPageNumb(), 1);
    logbookScreenshot("x4-settings-page-2-of-3");

    auto* sentences = logbookWindow()->logbookSentencesModel();
    loadPage("Sentences.qml", "LogbookSentencesTable", sentences, 36000, 6);
    QQuickItem* sentenceTable = logbookItem("LogbookSentencesTable");
    // Raises the table's signal for row 2 directly, so the row need not be in view and no mouse
    // position is involved.
    QMetaObject::invokeMethod(sentenceTable, "doubleClicked", Q_ARG(int, 2));
    settle();
    // Looked up among the loader's QObject children, because logbookItem walks visual items and a
    // window is not one of them.
    QObject* sentenceWindow = logbookItem("LogbookPageLoader")->findChild<QObject*>(QStringLiteral("LogbookSentenceWindow"));
    ASSERT_NE(sentenceWindow, nullptr);
    EXPECT_TRUE(sentenceWindow->property("visible").toBool());
    logbookScreenshot("x5-sentences-with-content");
    QMetaObject::invokeMethod(sentenceWindow, "close");

    // Event marks, one with a real screenshot of this screen.
    const QString picture = g_logbookScreensLogbookDir->path() + "/mark.png";
    // Saved as a real image file, because the overlay further down has to load it.
    ASSERT_TRUE(logbookQuickWindow()->grabWindow().save(picture));
    for (int i = 0; i < 4; ++i) {
        LogRecordOperationalMark mark;
        // Steps of 1500000 ms put the marks 0, 25, 50 and 75 minutes after the start, at 06:00,
        // 06:25, 06:50 and 07:15, all within the two seeded hours.
        mark.time = dayStartMs + static_cast<uint64_t>(i) * 1500000u;
        mark.timeZoneOffset = 60;
        mark.lat = 54.31 + 0.01 * i;
        mark.lon = 10.17 + 0.02 * i;
        mark.modeIndicator = 'A';
        mark.hdop = 0.9;
        mark.cog = 63.0;
        mark.sog = 5.0;
        mark.hdt = 64.5;
        mark.depth = 14.2;
        // The names come out as "Pilot boarded", "Mark 2", "Mark 3" and "Mark 4". The first is
        // long enough to be shortened in the side panel.
        mark.name = i == 0 ? "Pilot boarded" : "Mark " + std::to_string(i + 1);
        mark.description = "Pilot on board at the fairway buoy";
        // One mark alone gets a picture, which lets the search below recognise its row.
        if (i == 0) {
            mark.screenshotPath = picture.toStdString();
        }
        ASSERT_NE(g_logbookScreensLogbook->seed(mark), 0u);
    }
    auto* events = logbookWindow()->logbookEventModel();
    // The first 4 is the number of marks just seeded, the second the selector's index for the
    // events page.
    loadPage("Event.qml", "LogbookEventsTable", events, 4, 4);
    // The row is searched for and not assumed, so the test does not depend on how the page sorts
    // its marks. -1 stays if no row has a picture.
    int pilot = -1;
    for (int row = 0; row < 4; ++row) {
        if (!events->getScreenshotPath(row).isEmpty()) {
            pilot = row;
        }
    }
    ASSERT_GE(pilot, 0);
    QQuickItem* eventTable = logbookItem("LogbookEventsTable");
    eventTable->setProperty("currentRow", pilot);
    settle();
    ASSERT_TRUE(logbookItem("EventSidePanel")->isVisible());
    // "Pilot boarded" is cut after its first eight characters, the space included, and three dots
    // are added.
    EXPECT_EQ(logbookItem("EventShortName")->property("text").toString(), "Pilot bo...");
    logbookScreenshot("y1-event-page-side-panel");
    QMetaObject::invokeMethod(logbookItem("EventScreenshotButton"), "clicked");
    settle(800);
    QQuickItem* image = logbookItem("EventScreenshotImage");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->property("status").toInt(), 1); // Image.Ready
    logbookScreenshot("y2-event-screenshot-overlay");
    QMetaObject::invokeMethod(logbookItem("EventScreenshotClose"), "clicked");

    // The mark editor, as a pick of a drawn mark opens it.
    events->setObjectsVisibility(true);
    waitIdle(events);
    velmora::ecs::gui::VLMWindow* chart = App::GetInstance()->GetGui()->getWindow(0);
    ASSERT_NE(chart, nullptr);
    // The chart's signal is raised directly, so the test need not hit a drawn mark with the
    // pointer.
    emit chart->showEventEditWidget(QPointF(400, 300), 1, QStringLiteral("Pilot boarded"),
                                    QStringLiteral("Pilot on board at the fairway buoy"));
    settle();
    QQuickItem* editor = logbookItem("operationalMarkEdit");
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    logbookScreenshot("y3-mark-editor");
    QMetaObject::invokeMethod(editor, "hide");
    // Checked without a pause, so hide() has to take effect before it returns.
    EXPECT_FALSE(editor->isVisible());
    events->setObjectsVisibility(false);
    waitIdle(events);

    // A logged observation and its lines over the page.
    LogRecordManualObservation observation;
    // 3600000 ms after the start is 07:00, halfway through the seeded voyage.
    observation.time = dayStartMs + 3600000u;
    observation.timeZoneOffset = 60;
    observation.lat = 54.2;
    observation.lon = 10.3;
    observation.modeIndicator = 'A';
    observation.cog = 63.0;
    observation.sog = 9.7;
    observation.observedLat = 54.2012;
    observation.observedLon = 10.3057;
    observation.discrepancyDistance = 0.065;
    observation.discrepancyBearing = 21.4;
    observation.applyStatus = true;
    // Three bearings, one line each, which the lines table must show as three rows further down.
    for (const auto& [name, lat, lon, bearing] :
         {std::tuple{"Lt Fehmarn", 54.2431, 10.2488, 141.5}, std::tuple{"Lt Heiligenhafen", 54.1627, 10.3921, 307.3},
          std::tuple{"Lt Marienleuchte", 54.2188, 10.4102, 254.0}}) {
        PositionLine line;
        line.sensor = "Pelorus 1";
        line.time = static_cast<int64_t>(observation.time);
        line.mode = 'B';
        line.bearing = bearing;
        line.objectName = name;
        line.objectInfo = "name:DE521010;issue_date:1700000000000;last_update_number:0;last_update_date:0";
        line.lat = lat;
        line.lon = lon;
        observation.lines.push_back(line);
    }
    // Seeded after its lines are filled in and before the page loads, since loadPage waits for
    // exactly one row.
    ASSERT_NE(g_logbookScreensLogbook->seed(observation), 0u);
    auto* observations = logbookWindow()->logbookObservationsModel();
    loadPage("ObservationsTable.qml", "LogbookObservationsTable", observations, 1, 5);
    QMetaObject::invokeMethod(logbookItem("LogbookObservationsTable"), "doubleClicked", Q_ARG(int, 0));
    settle();
    // The double click has to switch the widget to its state for the lines, and the lines model
    // must hold the three seeded above.
    EXPECT_EQ(logbookItem("LogbookWidget")->property("state").toString(), "LOPS");
    EXPECT_EQ(observations->getLOPsModel()->rowCount(), 3);
    logbookScreenshot("y4-observations-with-lines");
    QMetaObject::invokeMethod(logbookItem("LogbookBack"), "clicked");
    settle();

    observations->setObjectsVisibility(true);
    waitIdle(observations);
    settle(500);
    logbookScreenshot("y5-observation-on-chart");
    observations->setObjectsVisibility(false);
    waitIdle(observations);
    EXPECT_TRUE(ecs_test::QmlWarnings::take().isEmpty()) << ecs_test::QmlWarnings::take().join("\n").toStdString();
}

// Visible items under `root` named `name`: the list table keeps the row contents no row holds
// hidden in its pool.
QList<QQuickItem*> shownItems(QQuickItem* root, const char* name)
{
    QList<QQuickItem*> all;
    findItems(root, QString::fromLatin1(name), all);
    QList<QQuickItem*> shown;
    for (QQuickItem* found : all) {
        // isVisible is false as well when a parent is hidden, so cells inside a pooled row are
        // left out along with the row.
        if (found->isVisible()) {
            shown << found;
        }
    }
    return shown;
}

// The row content the table shows for `row`, or null while the row is out of view.
QQuickItem* shownRow(QQuickItem* table, int row)
{
    // Asks each content which row it holds now. Contents are reused for other rows, so a pointer
    // kept over a scroll or a swap may show a different row; the tests therefore look the row up
    // again.
    for (QQuickItem* content : shownItems(table, "LogbookTableRow")) {
        if (content->property("row").toInt() == row) {
            return content;
        }
    }
    return nullptr;
}

// The texts come in the order of the item tree, which trackTexts must match. `content` must not be
// null, so a row is checked to be in view first.
QStringList cellTexts(QQuickItem* content)
{
    QStringList texts;
    for (QQuickItem* cell : shownItems(content, "LogbookTableCell")) {
        texts << cell->property("text").toString();
    }
    return texts;
}

// What the track page shows for a row with every column on: the model's texts, the speeds
// through the page's own unit conversion.
QStringList trackTexts(velmora::ecs::gui::StandartPositionModel* track, QObject* page, int row)
{
    using Track = velmora::ecs::gui::StandartPositionModel;
    const QModelIndex index = track->index(row, 0);
    QStringList texts;
    // The roles stand in the order of the table's columns from the left, so a column moved or
    // added in the page has to be moved or added here. LAT is third, which is column 2 in the
    // widening step below.
    for (int role : {Track::timeRole, Track::timeZoneRole, Track::latRole, Track::lonRole, Track::navModeRole,
                     Track::hdopRole, Track::cogRole, Track::speedRole, Track::stwRole, Track::hdgRole,
                     Track::bladeRotationRole, Track::bladeReversalRole, Track::rotRole, Track::dptRole,
                     Track::rmsRole}) {
        const QVariant value = track->data(index, role);
        if (role == Track::speedRole || role == Track::stwRole) {
            QVariant text;
            // The page's own function does the conversion, so the expected text follows whatever
            // speed unit the page uses.
            QMetaObject::invokeMethod(page, "speedText", Q_RETURN_ARG(QVariant, text), Q_ARG(QVariant, value));
            texts << text.toString();
        } else {
            texts << value.toString();
        }
    }
    return texts;
}

// The track page's table over two hours of rows: its cells and date section, the selection a
// pick of a drawn point, a click and the arrow keys make, a column widened by its header's edge,
// and a swap of the rows that the pooled row contents follow.
TEST_F(LogbookScreensTest, TrackTableShowsSelectsWidensAndFollowsASwap)
{
    using velmora::ecs::gui::StandartPositionModel;
    QVariant result;
    ASSERT_TRUE(QMetaObject::invokeMethod(logbookQuickWindow(), "showBasementWidget", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QStringLiteral("Logbook")), Q_ARG(QVariant, true)));
    ASSERT_TRUE(ecs_test::waitUntil([] { return logbookItem("LogbookPageLoader") != nullptr; }));
    logbookItem("basement")->setProperty("height", logbookItem("basement")->property("maxSize"));
    StandartPositionModel* track = logbookWindow()->logbookStandartPosModel();
    // Every optional column has to be on: trackTexts lists all 15 texts, and a hidden column would
    // leave cellTexts one short.
    for (const char* key : {"cbNavMode", "cbHDOP", "cbCOG", "cbSOG", "cbStw", "cbHDG", "cbBladeRotation",
                            "cbBladeReversal", "cbRotRole", "cbDpt", "cbRms"}) {
        track->setVisibilityColumn(QString::fromLatin1(key), true);
    }
    loadPage("StandartPosition.qml", "LogbookTrackTable", track, 7200, 0);
    QQuickItem* table = logbookItem("LogbookTrackTable");
    // The root object of the loaded page, which has speedText. It is taken after loadPage, since a
    // new source replaces it.
    QObject* page = logbookItem("LogbookPageLoader")->property("item").value<QObject*>();
    ASSERT_NE(page, nullptr);

    // The first row and its day.
    ASSERT_NE(shownRow(table, 0), nullptr);
    EXPECT_EQ(cellTexts(shownRow(table, 0)), trackTexts(track, page, 0));
    const QList<QQuickItem*> sections = shownItems(table, "LogbookTableSection");
    ASSERT_FALSE(sections.isEmpty());
    EXPECT_EQ(sections.first()->property("text").toString(),
              track->data(track->index(0, 0), StandartPositionModel::dateRole).toString());

    // A pick on the chart selects its row and brings it into view; a click selects another.
    QSignalSpy picked(track, &velmora::ecs::gui::LogbookBaseModel::selectRow);
    track->highlightTrackPoint(3000);
    ASSERT_EQ(picked.count(), 1);
    // The row comes from the signal's first argument, because the model may answer the pick with a
    // row beyond 3000.
    const int pickedRow = picked.first().first().toInt();
    EXPECT_GE(pickedRow, 3000);
    // The selection can change before the table has scrolled and filled the row, so both are
    // waited for before its cells are read.
    ASSERT_TRUE(ecs_test::waitUntil([table, pickedRow] {
        return table->property("selectedRow").toInt() == pickedRow && shownRow(table, pickedRow) != nullptr;
    }));
    EXPECT_EQ(table->property("currentRow").toInt(), pickedRow);
    EXPECT_EQ(cellTexts(shownRow(table, pickedRow)), trackTexts(track, page, pickedRow));
    // Two rows below the pick, so the click has to change the selection. The row must be in view
    // to be clicked, which the next line checks.
    QQuickItem* below = shownRow(table, pickedRow + 2);
    ASSERT_NE(below, nullptr);
    QTest::mouseClick(logbookQuickWindow(), Qt::LeftButton, Qt::NoModifier,
                      below->mapToScene(QPointF(20, below->height() / 2)).toPoint());
    EXPECT_TRUE(
        ecs_test::waitUntil([table, pickedRow] { return table->property("selectedRow").toInt() == pickedRow + 2; }));
    // The arrow keys move the selection from there.
    QTest::keyClick(logbookQuickWindow(), Qt::Key_Down);
    EXPECT_TRUE(
        ecs_test::waitUntil([table, pickedRow] { return table->property("selectedRow").toInt() == pickedRow + 3; }));
    EXPECT_EQ(table->property("currentRow").toInt(), pickedRow + 3);

    // The LAT column, third, widened by 40 px at its header's right edge.
    const QList<QQuickItem*> headers = shownItems(table, "LogbookTableHeader");
    ASSERT_GE(headers.size(), 3);
    QQuickItem* edge = headers[2]->findChild<QQuickItem*>(QStringLiteral("LogbookTableHeaderEdge"));
    ASSERT_NE(edge, nullptr);
    QObject* lat = nullptr;
    QMetaObject::invokeMethod(table, "getColumn", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, 2));
    lat = result.value<QObject*>();
    ASSERT_NE(lat, nullptr);
    const double before = lat->property("width").toDouble();
    // The grip moves with the column, so its place is taken once and the whole drag is measured
    // from there.
    const QPoint from = edge->mapToScene(QPointF(edge->width() / 2, edge->height() / 2)).toPoint();
    QTest::mousePress(logbookQuickWindow(), Qt::LeftButton, Qt::NoModifier, from);
    // The pointer stands 10, 20, 30 and then 40 px from the press. The column must grow by that
    // last distance and not by the sum of the steps, which would be 100.
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(logbookQuickWindow(), from + QPoint(10 * step, 0));
    }
    QTest::mouseRelease(logbookQuickWindow(), Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 0));
    // The column object and the header drawn for it must both have grown. The 1 px of play allows
    // for rounding to whole mouse positions.
    EXPECT_NEAR(lat->property("width").toDouble(), before + 40, 1.0);
    EXPECT_NEAR(headers[2]->width(), before + 40, 1.0);
    settle();
    logbookScreenshot("x6-track-table-selected-and-widened");

    // A swap to a row a minute: every row in view shows its new texts.
    const QString span0 = QString::number(dayStartMs / 1000 - 60);
    const QString span1 = QString::number(dayStartMs / 1000 + 7200);
    // Connected before the refresh, so that the wait can tell the new rows from the old ones:
    // before the swap the model may be idle as well.
    QSignalSpy resets(track, &QAbstractItemModel::modelReset);
    track->refresh(span0, span1, 60);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !resets.isEmpty() && !track->isBusy(); }, 20000));
    // The table stood more than 3000 rows down, so it first has to come back to the top of the
    // much shorter list.
    ASSERT_TRUE(ecs_test::waitUntil([table] { return shownRow(table, 0) != nullptr; }));
    const int rows = track->rowCount();
    // 7200 s at a row a minute is about 120 rows. The bounds leave room for the ends of the span
    // but rule out the old 7200.
    EXPECT_GT(rows, 100);
    EXPECT_LT(rows, 200);
    const QList<QQuickItem*> contents = shownItems(table, "LogbookTableRow");
    // With no rows in view the loop below would check nothing and still pass.
    EXPECT_FALSE(contents.isEmpty());
    for (QQuickItem* content : contents) {
        const int row = content->property("row").toInt();
        // Compared with the model's texts for the row the content says it holds, so a reused
        // content that kept its old texts fails here; the row number is added to the message.
        EXPECT_EQ(cellTexts(content), trackTexts(track, page, row)) << row;
    }
    EXPECT_TRUE(ecs_test::QmlWarnings::take().isEmpty()) << ecs_test::QmlWarnings::take().join("\n").toStdString();
}

} // namespace
