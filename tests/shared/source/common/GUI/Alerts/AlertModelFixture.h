#pragma once

#include <QAbstractItemModelTester>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "GUI/Alerts/alertsmodel.h"
#include "app/App.h"
#include "bam/AlertEventInfo.h"
#include "bam/AlertsManagerStandIn.h"
#include "dispatcher/DispatcherStandIn.h"
#include "event_dispatch/AnyCast.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/IEventHandler.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"

namespace ecs_test {

// Hands the alert changes the dispatcher delivers to the model, on the dispatcher's thread,
// as the event router does.
class AlertChangeForwarder : public velmora::event_dispatch::IEventHandler {
public:
    explicit AlertChangeForwarder(velmora::ecs::gui::AlertModel* model) : m_model(model) {}
    void onEvent(int id, const velmora::event_dispatch::EventIdentity&, const std::any& payload) override
    {
        velmora::bam::AlertEventInfo info;
        if (id == velmora::event_dispatch::AlertChanged && velmora::event_dispatch::can_any_cast(payload, info)) {
            m_model->onAlertsChanged(info);
        }
    }
    std::any getSynchronizationContext() const override { return {}; }
    bool isEventAcceptable(int) const override { return true; }

private:
    velmora::ecs::gui::AlertModel* const m_model;
};

// The alert model over the alert-manager stand-in on a hand-driven clock, with the manager's
// changes coming back through the dispatcher stand-in's thread, and the model checked by
// QAbstractItemModelTester throughout.
class AlertModelFixture : public ::testing::Test {
protected:
    using AlertModel = velmora::ecs::gui::AlertModel;

    static constexpr int64_t kStartMs = 1700000000000;

    void SetUp() override
    {
        velmora::logger::LOG::setLogger(logger);
        dispatcher = std::make_shared<platform::DispatcherStandIn>();
        manager = std::make_shared<platform::AlertsManagerStandIn>(dispatcher);
        manager->setClock([this] { return now.load(); });
        App()->setAlertManager(manager);
        model = std::make_unique<AlertModel>();
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Fatal);
        forwarder = std::make_shared<AlertChangeForwarder>(model.get());
        dispatcher->subscribe(forwarder, 0);
        model->initialize();
    }

    void TearDown() override
    {
        settle();
        forwarder.reset();
        dispatcher->flush();
        tester.reset();
        model.reset();
        App()->setAlertManager({});
        manager.reset();
        dispatcher.reset();
        velmora::logger::LOG::setLogger({});
    }

    static velmora::ecs::App* App() { return velmora::ecs::App::GetInstance(); }

    // Every change the manager made so far has been published, delivered and handed over to
    // the model on this thread.
    void settle()
    {
        ASSERT_TRUE(manager->waitUntilPublished(30000));
        ASSERT_TRUE(dispatcher->flush(30000));
        QCoreApplication::sendPostedEvents(model.get());
    }

    std::shared_ptr<velmora::bam::IAlertKey> key(const std::string& name, int id)
    {
        return manager->createAlertKey("", name, id);
    }

    // Raises at the given clock time (ms since the epoch).
    std::shared_ptr<velmora::bam::IAlertKey> raiseAt(int64_t ms, const std::string& name, int id, int priority,
                                                     const std::wstring& text = L"text")
    {
        now = ms;
        auto k = key(name, id);
        EXPECT_TRUE(manager->raiseAlert(k, priority, velmora::bam::CategoryB, L"short", L"title", text));
        return k;
    }

    QVariant cell(int row, int role) const { return model->data(model->index(row, 0), role); }

    // The alert ids of the rows, top to bottom.
    std::vector<std::string> rowIds() const
    {
        std::vector<std::string> ids;
        for (int row = 0; row < model->rowCount(); ++row) {
            ids.push_back(cell(row, AlertModel::AlertIdRole).toString().toStdString());
        }
        return ids;
    }

    int callsOf(platform::AlertsManagerStandIn::Operation operation) const
    {
        int count = 0;
        for (const auto& call : manager->calls()) {
            count += call.operation == operation ? 1 : 0;
        }
        return count;
    }

    std::atomic<int64_t> now{kStartMs};
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    std::shared_ptr<platform::DispatcherStandIn> dispatcher;
    std::shared_ptr<platform::AlertsManagerStandIn> manager;
    std::unique_ptr<AlertModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::shared_ptr<AlertChangeForwarder> forwarder;
};

} // namespace ecs_test
