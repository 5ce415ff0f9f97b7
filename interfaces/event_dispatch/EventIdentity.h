#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace velmora::event_dispatch {

// The sender of an event; receivers read only the name.
struct EventIdentity {
    uint64_t timestamp = 0; // microseconds since the epoch
    uint32_t value = 0;
    std::string name;

    static EventIdentity now(std::string senderName = {})
    {
        EventIdentity id;
        id.timestamp = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  std::chrono::system_clock::now().time_since_epoch())
                                                  .count()) /
                       1000u;
        id.name = std::move(senderName);
        return id;
    }
};

} // namespace velmora::event_dispatch
