#include <QCoreApplication>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Other/MessagesModel.h"
#include "Settings/Settings.h"
#include "Settings/SettingsJournal.h"
#include "StartedApplication.h"
#include "app/App.h"
#include "logbook/LogbookStandIn.h"

using velmora::ecs::App;

namespace {

const QString kLost = "The logbook cannot record the settings: changes are not journaled";

// A settings record the logbook refuses is lost: the navigator is told once on the message
// line, not at every change, and the log names the time of each record lost. Once a record is
// written again, a new outage is told again.
TEST(SettingsJournalMessageTest, ALostRecordTellsTheNavigatorOnceAndLogsItsTime)
{
    QTemporaryDir logbookDir;
    auto logbook = std::make_shared<platform::LogbookStandIn>(logbookDir.path());
    ecs_test::StartedApplication app;
    App::GetInstance()->setLogBook(logbook);
    app.start();
    velmora::ecs::gui::MessagesModel* messages = App::GetInstance()->GetGui()->m_messagesModel;
    ASSERT_NE(messages, nullptr);
    QSignalSpy shown(messages, &velmora::ecs::gui::MessagesModel::showMessage);
    velmora::ecs::settings::SettingsJournal* journal = App::GetInstance()->GetSettings()->journal();
    ASSERT_NE(journal, nullptr);
    const auto told = [&shown] {
        int count = 0;
        for (const auto& arguments : shown) {
            count += arguments.at(0).toString() == kLost ? 1 : 0;
        }
        return count;
    };
    const auto lostLines = [&app] {
        int count = 0;
        const QRegularExpression line(
            "Cannot write actual settings \\(the record of \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z is lost\\)");
        for (const auto& entry : app.logger->lines()) {
            count += line.match(QString::fromStdString(entry.text)).hasMatch() ? 1 : 0;
        }
        return count;
    };

    using Operation = platform::LogbookStandIn::Operation;
    for (int i = 0; i < 3; ++i) {
        logbook->failNext(Operation::InsertSettingsActualRecord);
        journal->onPlannedSettingsLogging();
    }
    ASSERT_TRUE(ecs_test::waitUntil([&] { return told() == 1 && lostLines() == 3; }));
    // Whatever the three refusals queued for the message line has arrived by now.
    QCoreApplication::processEvents();
    EXPECT_EQ(told(), 1);

    journal->onPlannedSettingsLogging();
    logbook->failNext(Operation::InsertSettingsActualRecord);
    journal->onPlannedSettingsLogging();
    EXPECT_TRUE(ecs_test::waitUntil([&] { return told() == 2; }));
    EXPECT_EQ(lostLines(), 4);
    App::GetInstance()->setLogBook({});
}

} // namespace
