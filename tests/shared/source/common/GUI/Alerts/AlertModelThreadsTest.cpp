#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

#include "AlertModelFixture.h"
#include "TestUtils.h"

using namespace velmora::bam;
using velmora::ecs::gui::AlertModel;

namespace {

using AlertModelThreadsTest = ecs_test::AlertModelFixture;

// The manager raises, acknowledges, silences and rectifies from a thread of its own callers
// and reports every change on the dispatcher's thread, while the GUI thread reads the model
// and acts on it as the pages do. QAbstractItemModelTester checks every notification, and
// every notification must come on the GUI thread, where the views are.
TEST_F(AlertModelThreadsTest, ChangesFromOtherThreadsReachTheViewsOnTheGuiThreadOnly)
{
    std::atomic<int> offThread{0};
    std::atomic<int> resets{0};
    QThread* const gui = model->thread();
    auto check = [&] {
        if (QThread::currentThread() != gui) {
            ++offThread;
        }
    };
    QObject::connect(model.get(), &QAbstractItemModel::modelAboutToBeReset, model.get(), check, Qt::DirectConnection);
    QObject::connect(model.get(), &QAbstractItemModel::modelReset, model.get(), [&] {
        check();
        ++resets;
    }, Qt::DirectConnection);
    QObject::connect(model.get(), &AlertModel::mostDangerousAlertChanged, model.get(), check, Qt::DirectConnection);

    constexpr int kKeys = 24;
    constexpr int kRounds = 600;
    std::atomic<bool> done{false};
    std::thread raiser([&] {
        for (int round = 0; round < kRounds; ++round) {
            const int n = round % kKeys;
            const auto k = manager->createAlertKey("", "alert" + std::to_string(n), 3000 + n);
            now += 1000;
            switch (round % 6) {
            case 0:
            case 1:
                manager->raiseAlert(k, n % 4, CategoryB, L"s", L"t", L"raised");
                break;
            case 2:
                manager->acknowledgeAlert(k);
                break;
            case 3:
                manager->rectifyAlert(k);
                break;
            case 4:
                if (round % 24 == 4) {
                    manager->silenceAll();
                }
                manager->raiseAlert(k, (n + 1) % 4, CategoryB, L"s", L"t", L"raised again");
                break;
            default:
                manager->removeAlert(manager->createAlertKey("", "alert" + std::to_string((n + 7) % kKeys),
                                                             3000 + (n + 7) % kKeys));
                break;
            }
            if (round % 50 == 0) {
                std::this_thread::yield();
            }
        }
        done = true;
    });

    // The GUI thread meanwhile, as the table, the panels and the buttons use the model.
    int turns = 0;
    while (!done || turns == 0) {
        ++turns;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int role = AlertModel::AlertDataRole; role <= AlertModel::AlertIsAcknoledgedRole; ++role) {
                model->data(model->index(row, 0), role);
            }
        }
        model->getAlertsCount();
        model->getMostDangerousInfo();
        if (turns % 7 == 0) {
            model->acknoledge(turns % 5);
        }
        if (turns % 11 == 0) {
            model->markAsReadCaution();
        }
    }
    raiser.join();
    settle();

    EXPECT_EQ(offThread.load(), 0);
    EXPECT_GT(resets.load(), 0);

    // At rest the rows are the manager's current alerts, in the default order.
    std::multiset<std::string> expected;
    for (const auto& alert : manager->snapshot()) {
        if (alert.state != Normal) {
            expected.insert(std::to_string(alert.alertId));
        }
    }
    const auto ids = rowIds();
    EXPECT_EQ(std::multiset<std::string>(ids.begin(), ids.end()), expected);
    for (int row = 1; row < model->rowCount(); ++row) {
        const QString above = cell(row - 1, AlertModel::AlertDataRole).toString();
        const QString below = cell(row, AlertModel::AlertDataRole).toString();
        EXPECT_GE(above.left(1).toInt(), below.left(1).toInt()) << "row " << row;
    }
}

} // namespace
