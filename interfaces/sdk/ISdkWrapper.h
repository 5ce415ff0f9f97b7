#pragma once

#include <memory>

#include "host/IBaseInterface.h"
#include "sdk/ISdkManager.h"

class ISdkWrapper : public IBaseInterface {
public:
    virtual std::shared_ptr<ISdkManager> getSdkManager() = 0;
};
