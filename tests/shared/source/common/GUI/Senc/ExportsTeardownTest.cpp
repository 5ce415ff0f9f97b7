#include <gtest/gtest.h>

#include <QQmlContext>
#include <QQmlEngine>

#include "GUI/GuiBase.h"
#include "GUI/Logbook/LogbookModel.h"
#include "GUI/Senc/JournalTable.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "app/App.h"
#include "logbook/LogbookStandIn.h"

using velmora::ecs::App;
using velmora::ecs::gui::JournalTable;
using velmora::ecs::gui::LogbookModel;

namespace {

// The result is null both for a name the context lacks and for an object of another type, so
// callers check it before use.
template <class T>
T* published(const char* name)
{
    return qobject_cast<T*>(App::GetInstance()->GetGui()->engine()->rootContext()->contextProperty(name).value<QObject*>());
}

// The GUI root goes while a logbook export and journal loads are under way: its models wait
// for their jobs, and no job touches a model that is gone (run under AddressSanitizer too).
TEST(ExportsTeardownTest, DestroyingTheGuiRootWhileAnExportAndJournalLoadsRun)
{
    auto app = std::make_unique<ecs_test::StartedApplication>();
    app->start();
    auto logbook = std::make_shared<platform::LogbookStandIn>(app->root.path() + "/logbook");
    logbook->seedInOneTransaction([&] {
        for (uint64_t i = 0; i < 20000; ++i) {
            LogRecordTrack t;
            t.time = static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch()) - 1000 - i * 10;
            t.lat = 54.0;
            t.lon = 10.0;
            logbook->seed(t);
            // One record in twenty also gets an install result, so the journal has 1000 records to
            // load.
            if (i % 20 == 0) {
                LogRecordEncInstall install;
                install.time = t.time;
                install.text = R"({"results":["a","b","c"]})";
                logbook->seed(install);
            }
        }
    });
    App::GetInstance()->setLogBook(logbook);
    auto* window = published<LogbookModel>("LogbookModel");
    auto* journal = published<JournalTable>("JournalModel");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(journal, nullptr);
    ASSERT_TRUE(window->processExport(app->root.path(), {"track", "sentences"}, true, true, false));
    journal->refresh("0", "4000000000");
    journal->refresh("0", "4000000000");
    app.reset();
    // Zero is accepted too, since the teardown may come before the export has asked the logbook.
    EXPECT_LE(logbook->exportCalls().size(), 1u);
}

} // namespace
