#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "SynchronousDispatcher.h"
#include "support/TestUtils.h"
#include "bam/AlertsManagerStandIn.h"

namespace ecs_test {

// A manager on a hand-driven clock, publishing into a synchronous dispatcher.
class AlertsManagerFixture : public ::testing::Test {
protected:
    static constexpr int64_t kStartMs = 1700000000000;

    void SetUp() override
    {
        dispatcher = std::make_shared<SynchronousDispatcher>();
        manager = std::make_shared<platform::AlertsManagerStandIn>(dispatcher);
        manager->setClock([this] { return now.load(); });
    }

    void TearDown() override
    {
        EXPECT_TRUE(manager->waitUntilPublished(30000));
        manager.reset();
    }

    void advance(int64_t ms)
    {
        now += ms;
        manager->checkTimers();
    }

    std::shared_ptr<velmora::bam::IAlertKey> key(const std::string& name, int id)
    {
        return manager->createAlertKey("", name, id);
    }

    bool raise(const std::shared_ptr<velmora::bam::IAlertKey>& k, int priority, const std::wstring& text = L"text")
    {
        return manager->raiseAlert(k, priority, velmora::bam::CategoryB, L"short", L"title", text);
    }

    std::vector<int32_t> reasons() const
    {
        std::vector<int32_t> result;
        for (const auto& published : manager->published()) {
            result.push_back(published.reason);
        }
        return result;
    }

    // The alert's state, or Normal when the manager holds no such alert.
    int stateOf(const std::shared_ptr<velmora::bam::IAlertKey>& k)
    {
        const auto alert = manager->getAlert(k);
        return alert ? alert->state() : velmora::bam::Normal;
    }

    std::atomic<int64_t> now{kStartMs};
    std::shared_ptr<SynchronousDispatcher> dispatcher;
    std::shared_ptr<platform::AlertsManagerStandIn> manager;
};

} // namespace ecs_test
