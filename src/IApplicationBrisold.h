#pragma once

#include "host/IBaseInterface.h"

// The module's face to the host framework.
class IApplicationBrisold : public IBaseInterface {
public:
    static const InterfaceInfo& interfaceInfoStatic();
    InterfaceInfo interfaceInfo() const override { return interfaceInfoStatic(); }
};
