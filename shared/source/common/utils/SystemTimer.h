#pragma once

#include <QTimer>

#include "utils/Timer.h"

namespace velmora::ecs::utils {

// A Timer on a precise single-shot QTimer of the creating thread. Precise, because a coarse
// QTimer may fire a long wait many seconds early or late.
class SystemTimer : public Timer {
public:
    SystemTimer();

    void start(int intervalMs) override;
    void stop() override;
    bool isActive() const override;
    int interval() const override;

private:
    QTimer m_timer;
};

} // namespace velmora::ecs::utils
