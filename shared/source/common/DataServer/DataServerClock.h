#pragma once

#include <chrono>

namespace velmora::ecs {

// The two clocks of the data outputs: the system clock for the screenshot grid, file names and
// headers, the steady clock for the spacing of outputs. Tests give one that moves when told.
class DataServerClock {
public:
    virtual ~DataServerClock() = default;
    virtual std::chrono::system_clock::time_point systemNow() const { return std::chrono::system_clock::now(); }
    virtual std::chrono::steady_clock::time_point steadyNow() const { return std::chrono::steady_clock::now(); }
};

} // namespace velmora::ecs
