#pragma once

#include <memory>
#include <string>

#include "host/IBaseInterface.h"

namespace interface_manager {

class IInterfaceManager {
public:
    virtual ~IInterfaceManager() = default;
    // Empty when no module with that id is registered.
    virtual std::weak_ptr<IBaseInterface> requestInterface(const std::string& wantedId,
                                                           const std::string& requesterId) = 0;
};

} // namespace interface_manager

// Lock, cast, keep weakly; a failed cast gives an empty reference.
template <class T>
std::weak_ptr<T> weak_ptr_cast(const std::weak_ptr<IBaseInterface>& weak)
{
    if (auto strong = weak.lock()) {
        return std::weak_ptr<T>(std::dynamic_pointer_cast<T>(strong));
    }
    return {};
}
