#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Logbook/LogBookAlertModel.h"
#include "GUI/Logbook/LogbookModel.h"
#include "GUI/Logbook/SentencesModel.h"
#include "GUI/Logbook/StandartPositionModel.h"
#include "Settings/CommonData.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "app/App.h"
#include "layers/AlertsLayerStandIn.h"
#include "layers/LogbookTrackLayerStandIn.h"
#include "logbook/LogbookStandIn.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::gui::LogbookBaseModel;
using velmora::ecs::gui::LogBookAlertModel;
using velmora::ecs::gui::LogbookModel;
using velmora::ecs::gui::SentencesModel;
using velmora::ecs::gui::StandartPositionModel;
using velmora::ecs::settings::CommonData;

namespace {

ecs_test::StartedApplication* g_logbookChartApp = nullptr;
std::shared_ptr<platform::LogbookStandIn> g_logbookChartLogbook;
QTemporaryDir* g_logbookChartLogbookDir = nullptr;

LogbookModel* window()
{
    return App::GetInstance()->GetGui()->m_logbookModel;
}

ISDKScene* mainScene()
{
    IScene* scene = App::GetInstance()->GetGui()->getScene(QStringLiteral("main"));
    return scene != nullptr ? scene->getSDKScene() : nullptr;
}

CommonData* commonData()
{
    return App::GetInstance()->GetSettings()->commonData();
}

// Runs a page job and waits for the reset that answers its end.
void settled(LogbookBaseModel& page, const std::function<void()>& start)
{
    QSignalSpy resets(&page, &QAbstractItemModel::modelReset);
    start();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return resets.count() > 0 && !page.isBusy(); }));
}

// Every QML or script warning that Qt prints while the suite runs.
QMutex g_warningsMutex;
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString category = QString::fromLatin1(context.category != nullptr ? context.category : "");
    const bool qml = category.startsWith("qml") || category.startsWith("js") || message.contains("qrc:/") ||
                     message.contains("TypeError") || message.contains("ReferenceError");
    if (type != QtDebugMsg && type != QtInfoMsg && qml) {
        QMutexLocker lock(&g_warningsMutex);
        g_warnings << message;
    }
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, message);
    }
}

QStringList takeWarnings()
{
    QMutexLocker lock(&g_warningsMutex);
    QStringList warnings = g_warnings;
    g_warnings.clear();
    return warnings;
}

QQuickWindow* quickWindow()
{
    return App::GetInstance()->GetGui()->getQuickWindow(0);
}

QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root == nullptr) {
        return nullptr;
    }
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) {
            return child;
        }
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

QQuickItem* item(const char* name)
{
    return findItem(quickWindow()->contentItem(), QString::fromLatin1(name));
}

// Grabs the window into the directory named by ECS_SCREENSHOT_DIR, when set.
void screenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        return;
    }
    QDir().mkpath(dir);
    EXPECT_TRUE(quickWindow()->grabWindow().save(dir + "/" + name + ".png")) << name.toStdString();
}

class LogbookChartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_logbookChartLogbookDir = new QTemporaryDir;
        g_logbookChartLogbook = std::make_shared<platform::LogbookStandIn>(g_logbookChartLogbookDir->path());
        for (int i = 0; i < 5; ++i) {
            LogRecordTrack point;
            point.time = 1000u * static_cast<uint64_t>(i + 1);
            point.lat = 54.0 + 0.01 * i;
            point.lon = i == 2 ? std::optional<double>() : std::optional<double>(10.0 + 0.01 * i);
            g_logbookChartLogbook->seed(point);
            LogRecordAlarm alarm;
            alarm.time = point.time;
            alarm.lat = 54.0;
            alarm.lon = 10.0 + 0.01 * i;
            alarm.priority = 'A';
            alarm.state = 'V';
            g_logbookChartLogbook->seed(alarm);
        }
        g_previousHandler = qInstallMessageHandler(recordWarnings);
        g_logbookChartApp = new ecs_test::StartedApplication;
        App::GetInstance()->setLogBook(g_logbookChartLogbook);
        g_logbookChartApp->start();
    }
    static void TearDownTestSuite()
    {
        delete g_logbookChartApp;
        g_logbookChartApp = nullptr;
        App::GetInstance()->setLogBook({});
        g_logbookChartLogbook.reset();
        delete g_logbookChartLogbookDir;
        qInstallMessageHandler(g_previousHandler);
    }
};

TEST_F(LogbookChartTest, GuiRootInstallsTheWindowModelAsPickClient)
{
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(App::GetInstance()->GetGui()->logbookPickClient(), window());
}

TEST_F(LogbookChartTest, TrackIsDrawnOnLayerFourAndWithdrawnByRefresh)
{
    StandartPositionModel* page = window()->logbookStandartPosModel();
    ASSERT_NE(page, nullptr);
    settled(*page, [page] { page->refresh(QStringLiteral("0"), QStringLiteral("100"), 0); });
    ASSERT_EQ(page->rowCount(), 5);
    auto* layer = dynamic_cast<platform::LogbookTrackLayerStandIn*>(mainScene()->getSceneLayer(4));
    ASSERT_NE(layer, nullptr);

    settled(*page, [page] { page->setObjectsVisibility(true); });
    EXPECT_TRUE(page->isObjectsVisible());
    EXPECT_EQ(layer->points().size(), 4u); // the point without a longitude is not drawn

    settled(*page, [page] { page->refresh(QStringLiteral("0"), QStringLiteral("100"), 0); });
    ecs_test::waitUntil([&] { return layer->points().empty() && !page->isBusy(); });
    EXPECT_FALSE(page->isObjectsVisible());
    EXPECT_TRUE(layer->points().empty());
}

TEST_F(LogbookChartTest, AlertsAreDrawnOnLayerFiveAndCentredOnWhileShown)
{
    LogBookAlertModel* page = window()->logbookAlertModel();
    ASSERT_NE(page, nullptr);
    settled(*page, [page] { page->refresh(QStringLiteral("0"), QStringLiteral("100"), 0); });
    ASSERT_EQ(page->rowCount(), 5);
    auto* layer = dynamic_cast<platform::AlertsLayerStandIn*>(mainScene()->getSceneLayer(5));
    ASSERT_NE(layer, nullptr);
    settled(*page, [page] { page->setObjectsVisibility(true); });
    EXPECT_EQ(layer->alerts().size(), 5u);

    page->centerByAlarm(0);
    QGeoCoordinate centre;
    ASSERT_TRUE(mainScene()->getSceneCenter(centre));
    EXPECT_NEAR(centre.longitude(), 10.04, 1e-9);

    settled(*page, [page] { page->setObjectsVisibility(false); });
    EXPECT_TRUE(layer->alerts().empty());
}

TEST_F(LogbookChartTest, TimeStampsChoiceIsStoredAndRestored)
{
    StandartPositionModel* page = window()->logbookStandartPosModel();
    page->setVisibilityColumn(QStringLiteral("cbTimeMarks"), true);
    const QVariantMap stored = commonData()->getCommonData(CommonData::LOGBOOK_STDPOS_COLUMNS_VISIBLE).toMap();
    EXPECT_TRUE(stored.value(QStringLiteral("cbTimeMarks")).toBool());
    EXPECT_TRUE(stored.value(QStringLiteral("cbNavMode")).toBool());

    StandartPositionModel next;
    EXPECT_TRUE(next.timeMarks());
    EXPECT_EQ(next.visibilityColumns(), stored);

    commonData()->setCommonData(CommonData::LOGBOOK_STDPOS_COLUMNS_VISIBLE, QVariantMap());
    StandartPositionModel defaults;
    EXPECT_FALSE(defaults.timeMarks());
    EXPECT_EQ(defaults.visibilityColumns().size(), 11);
    page->setVisibilityColumn(QStringLiteral("cbTimeMarks"), false);
}

TEST_F(LogbookChartTest, StoredSentenceColumnsReplaceTheDefaults)
{
    commonData()->setCommonData(CommonData::LOGBOOK_RAWDATA_COLUMNS_VISIBLE,
                                QVariantMap{{QStringLiteral("cbContent"), true}});
    SentencesModel page;
    EXPECT_EQ(page.visibilityColumns(), (QVariantMap{{QStringLiteral("cbContent"), true}}));
    EXPECT_FALSE(page.visibilityColumns().value(QStringLiteral("cbSensorName")).toBool());
    page.setVisibilityColumn(QStringLiteral("cbUnknown"), true);
    EXPECT_TRUE(commonData()
                    ->getCommonData(CommonData::LOGBOOK_RAWDATA_COLUMNS_VISIBLE)
                    .toMap()
                    .value(QStringLiteral("cbUnknown"))
                    .toBool());
}

TEST_F(LogbookChartTest, WindowShowsEveryPageWithoutWarnings)
{
    QVariant result;
    ASSERT_TRUE(QMetaObject::invokeMethod(quickWindow(), "showBasementWidget", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QStringLiteral("Logbook")), Q_ARG(QVariant, true)));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("LogbookTrackTable") != nullptr; }));
    EXPECT_TRUE(window()->widgetVisible());
    QQuickItem* loader = item("LogbookPageLoader");
    ASSERT_NE(loader, nullptr);
    ecs_test::waitUntil([] { return !window()->logbookStandartPosModel()->isBusy(); });
    ecs_test::waitUntil([] { return false; }, 200);
    screenshot("logbook-track");
    const std::vector<std::pair<const char*, const char*>> pages = {
        {"qrc:/common/qml/LogbookWidget/Pages/ENC.qml", "LogbookENCsTable"},
        {"qrc:/common/qml/LogbookWidget/Pages/Alerts.qml", "LogbookAlertsTable"},
        {"qrc:/common/qml/LogbookWidget/Pages/SettingsView.qml", "LogbookSettingsTable"},
        {"qrc:/common/qml/LogbookWidget/Pages/Sentences.qml", "LogbookSentencesTable"},
        {"qrc:/common/qml/LogbookWidget/Pages/Event.qml", "LogbookEventsTable"},
        {"qrc:/common/qml/LogbookWidget/Pages/ObservationsTable.qml", "LogbookObservationsTable"}};
    for (const auto& page : pages) {
        loader->setProperty("source", QString::fromLatin1(page.first));
        if (page.second != nullptr) {
            EXPECT_TRUE(ecs_test::waitUntil([&] { return item(page.second) != nullptr; })) << page.first;
        }
        ecs_test::waitUntil([] { return false; }, 300);
        screenshot(QFileInfo(QString::fromLatin1(page.first)).baseName());
    }
    EXPECT_TRUE(takeWarnings().isEmpty()) << takeWarnings().join("\n").toStdString();
}

TEST_F(LogbookChartTest, LoadedPageSetsTheIntervalSelectorAndAShownPageIsNotRefreshed)
{
    QVariant result;
    ASSERT_TRUE(QMetaObject::invokeMethod(quickWindow(), "showBasementWidget", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QStringLiteral("Logbook")), Q_ARG(QVariant, true)));
    QQuickItem* loader = nullptr;
    ASSERT_TRUE(ecs_test::waitUntil([&] { return (loader = item("LogbookPageLoader")) != nullptr; }));
    StandartPositionModel* track = window()->logbookStandartPosModel();
    const QString alerts = QStringLiteral("qrc:/common/qml/LogbookWidget/Pages/Alerts.qml");
    const QString trackPage = QStringLiteral("qrc:/common/qml/LogbookWidget/Pages/StandartPosition.qml");

    struct Case {
        int interval;
        int index;
    };
    for (const Case& c : {Case{60, 5}, Case{0, 0}}) {
        settled(*track, [&] { track->refresh(QStringLiteral("0"), QStringLiteral("100"), c.interval); });
        loader->setProperty("source", alerts);
        ASSERT_TRUE(ecs_test::waitUntil([] { return item("LogbookAlertsTable") != nullptr; }));
        ecs_test::waitUntil([] { return !window()->logbookAlertModel()->isBusy(); });
        loader->setProperty("source", trackPage);
        ASSERT_TRUE(ecs_test::waitUntil([] { return item("LogbookTrackTable") != nullptr; }));
        ecs_test::waitUntil([track] { return !track->isBusy(); });
        EXPECT_EQ(item("LogbookInterval")->property("currentIndex").toInt(), c.index) << c.interval;
    }

    // A page drawing its objects keeps them when it is loaded again: no refresh withdraws them.
    settled(*track, [track] { track->setObjectsVisibility(true); });
    ASSERT_TRUE(track->isObjectsVisible());
    loader->setProperty("source", alerts);
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("LogbookAlertsTable") != nullptr; }));
    ecs_test::waitUntil([] { return !window()->logbookAlertModel()->isBusy(); });
    loader->setProperty("source", trackPage);
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("LogbookTrackTable") != nullptr; }));
    ecs_test::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(track->isObjectsVisible());
    settled(*track, [track] { track->setObjectsVisibility(false); });
    EXPECT_TRUE(takeWarnings().isEmpty()) << takeWarnings().join("\n").toStdString();
}

TEST_F(LogbookChartTest, RangePickerStoresTheAcceptedSpanAndRefreshesAndCancelKeepsIt)
{
    QVariant result;
    ASSERT_TRUE(QMetaObject::invokeMethod(quickWindow(), "showBasementWidget", Q_RETURN_ARG(QVariant, result),
                                          Q_ARG(QVariant, QStringLiteral("Logbook")), Q_ARG(QVariant, true)));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("LogbookTrackTable") != nullptr; }));
    StandartPositionModel* track = window()->logbookStandartPosModel();
    ecs_test::waitUntil([track] { return !track->isBusy(); });
    QObject* widget = item("LogbookWidget");
    ASSERT_NE(widget, nullptr);
    QObject* picker = widget->findChild<QObject*>(QStringLiteral("DateTimeRangePicker"));
    ASSERT_NE(picker, nullptr);
    auto field = [picker](const char* name) { return picker->findChild<QObject*>(QString::fromLatin1(name)); };
    auto button = [picker](const char* name) { return picker->findChild<QObject*>(QString::fromLatin1(name)); };

    const QDateTime start(QDate(2024, 3, 7), QTime(6, 30));
    const QDateTime stop(QDate(2024, 3, 8), QTime(18, 5));
    struct Edit {
        const char* name;
        QString text;
    };
    auto fill = [&](const std::vector<Edit>& edits) {
        picker->setProperty("start", static_cast<double>(track->getFromUInt() / 1000));
        picker->setProperty("stop", static_cast<double>(track->getToUInt() / 1000));
        QMetaObject::invokeMethod(picker, "open");
        ASSERT_TRUE(ecs_test::waitUntil([picker] { return picker->property("opened").toBool(); }));
        for (const Edit& edit : edits) {
            ASSERT_NE(field(edit.name), nullptr) << edit.name;
            field(edit.name)->setProperty("text", edit.text);
        }
    };

    // A day that does not exist cannot be accepted; a span that ends before it starts neither.
    fill({{"RangeStartDate", "31.02.2024"}, {"RangeStartTime", "06:30"}});
    EXPECT_FALSE(button("RangeAccept")->property("enabled").toBool());
    fill({{"RangeStartDate", "09.03.2024"}, {"RangeStartTime", "06:30"}, {"RangeStopDate", "08.03.2024"},
          {"RangeStopTime", "18:05"}});
    EXPECT_FALSE(button("RangeAccept")->property("enabled").toBool());
    QMetaObject::invokeMethod(button("RangeCancel"), "clicked");
    ASSERT_TRUE(ecs_test::waitUntil([picker] { return !picker->property("visible").toBool(); }));
    ecs_test::waitUntil([] { return false; }, 100);
    const uint64_t before = track->getFromUInt();

    fill({{"RangeStartDate", start.toString("dd.MM.yyyy")}, {"RangeStartTime", start.toString("hh:mm")},
          {"RangeStopDate", stop.toString("dd.MM.yyyy")}, {"RangeStopTime", stop.toString("hh:mm")}});
    ASSERT_TRUE(button("RangeAccept")->property("enabled").toBool());
    EXPECT_EQ(track->getFromUInt(), before);
    QSignalSpy resets(track, &QAbstractItemModel::modelReset);
    QMetaObject::invokeMethod(button("RangeAccept"), "clicked");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return resets.count() > 0 && !track->isBusy(); }));
    EXPECT_EQ(track->getFromUInt(), static_cast<uint64_t>(start.toMSecsSinceEpoch()));
    EXPECT_EQ(track->getToUInt(), static_cast<uint64_t>(stop.toMSecsSinceEpoch()));
    EXPECT_FALSE(picker->property("visible").toBool());
    EXPECT_EQ(item("LogbookRange")->property("text").toString(),
              start.toString("dd.MM.yyyy") + "\n" + start.toString("hh:mm") + "\n" + stop.toString("dd.MM.yyyy") +
                  "\n" + stop.toString("hh:mm"));
    EXPECT_TRUE(takeWarnings().isEmpty()) << takeWarnings().join("\n").toStdString();
}

} // namespace
