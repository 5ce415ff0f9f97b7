#pragma once

#include <any>

namespace velmora::event_dispatch {

// Soft unpack: copies the payload into `out` when it holds exactly T; false for an empty
// payload, another type or a copy that throws. Never throws itself.
template <class T>
bool can_any_cast(const std::any& payload, T& out) noexcept
{
    try {
        const T* value = std::any_cast<T>(&payload);
        if (value == nullptr) {
            return false;
        }
        out = *value;
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace velmora::event_dispatch
