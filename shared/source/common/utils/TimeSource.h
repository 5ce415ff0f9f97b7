#pragma once

#include <QDateTime>

#include <memory>

#include "utils/Timer.h"

namespace velmora::ecs::utils {

// Where time-driven behaviour reads the date and time and gets its timers. The console uses
// the system's; tests give a manual one that moves only when told.
class TimeSource {
public:
    virtual ~TimeSource() = default;

    // The current date and time, local to the system's time zone (or to the zone the source
    // was given).
    virtual QDateTime now() const;
    // The same instant in milliseconds since the epoch. The system's clock answers it without
    // making a local date and time, which looks the time zone up again on every call: the
    // sensor path asks for it with each datum.
    virtual qint64 nowMs() const;
    // A new stopped timer of the calling thread.
    virtual std::unique_ptr<Timer> createTimer();

    // The system clock and Qt timers.
    static TimeSource& system();
};

} // namespace velmora::ecs::utils
