#pragma once

#include <memory>
#include <string>

#include "host/InterfaceInfo.h"

namespace interface_manager {
class IInterfaceManager;
}

// Base of every module interface handed out by the interface manager.
class IBaseInterface {
public:
    virtual ~IBaseInterface() = default;
    virtual InterfaceInfo interfaceInfo() const = 0;
    virtual void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager> manager) = 0;
    virtual void interfaceIsRegistered(std::string interfaceId) = 0;
    virtual void allInterfacesIsRegistered() = 0;
};
