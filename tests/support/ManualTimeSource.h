#pragma once

#include <QDateTime>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "utils/TimeSource.h"

namespace ecs_test {

// A clock that moves only when the test moves it, with timers that fire as it passes their
// deadlines: each at its own time, earliest first (equal deadlines in start order). Timers
// count on a monotonic clock of their own, so moving the wall clock with setNow (a clock or
// time-zone change) leaves their deadlines alone, as with real timers.
//
// Timers must not outlive the source's last user; they hold its state, not the source.
class ManualTimeSource : public velmora::ecs::utils::TimeSource {
public:
    explicit ManualTimeSource(QDateTime start) : m_state(std::make_shared<State>())
    {
        m_state->now = std::move(start);
    }

    QDateTime now() const override { return m_state->now; }
    qint64 nowMs() const override { return m_state->now.toMSecsSinceEpoch(); }
    std::unique_ptr<velmora::ecs::utils::Timer> createTimer() override
    {
        return std::make_unique<ManualTimer>(m_state);
    }

    // Moves both clocks forward by `ms`, firing every timer whose deadline is passed on the way.
    void advance(int64_t ms)
    {
        const int64_t target = m_state->elapsed + ms;
        while (true) {
            ManualTimer* next = nullptr;
            for (ManualTimer* timer : m_state->timers) {
                if (timer->active && timer->deadline <= target &&
                    (next == nullptr || timer->deadline < next->deadline ||
                     (timer->deadline == next->deadline && timer->sequence < next->sequence))) {
                    next = timer;
                }
            }
            if (next == nullptr) {
                break;
            }
            step(next->deadline);
            next->active = false;
            next->fire();
        }
        step(target);
    }
    // Moves forward to the next deadline and fires what is due there; false when no timer runs.
    bool advanceToNextTimer()
    {
        const std::optional<int64_t> ms = msecsToNextTimer();
        if (!ms) {
            return false;
        }
        advance(*ms);
        return true;
    }
    // Sets the wall clock only; the timers keep their deadlines.
    void setNow(QDateTime now) { m_state->now = std::move(now); }
    // Time until the earliest running timer fires; empty when none runs.
    std::optional<int64_t> msecsToNextTimer() const
    {
        std::optional<int64_t> best;
        for (const ManualTimer* timer : m_state->timers) {
            if (timer->active && (!best || timer->deadline - m_state->elapsed < *best)) {
                best = timer->deadline - m_state->elapsed;
            }
        }
        return best;
    }
    int runningTimers() const
    {
        return static_cast<int>(std::count_if(m_state->timers.begin(), m_state->timers.end(),
                                              [](const ManualTimer* timer) { return timer->active; }));
    }

private:
    class ManualTimer;

    struct State {
        QDateTime now;
        int64_t elapsed = 0;
        uint64_t nextSequence = 0;
        std::vector<ManualTimer*> timers;
    };

    class ManualTimer : public velmora::ecs::utils::Timer {
    public:
        explicit ManualTimer(std::shared_ptr<State> state) : m_state(std::move(state))
        {
            m_state->timers.push_back(this);
        }
        ~ManualTimer() override
        {
            auto& timers = m_state->timers;
            timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
        }
        void start(int intervalMs) override
        {
            interval_ = intervalMs;
            deadline = m_state->elapsed + std::max(0, intervalMs);
            sequence = m_state->nextSequence++;
            active = true;
        }
        void stop() override { active = false; }
        bool isActive() const override { return active; }
        int interval() const override { return interval_; }
        void fire() const { timeout(); }

        bool active = false;
        int64_t deadline = 0;
        uint64_t sequence = 0;

    private:
        std::shared_ptr<State> m_state;
        int interval_ = 0;
    };

    void step(int64_t to)
    {
        m_state->now = m_state->now.addMSecs(to - m_state->elapsed);
        m_state->elapsed = to;
    }

    std::shared_ptr<State> m_state;
};

} // namespace ecs_test
