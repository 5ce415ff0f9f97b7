#pragma once

#include <memory>

#include "host/IBaseInterface.h"

class ILogBook;

class ILogbookPlugin : public IBaseInterface {
public:
    virtual std::shared_ptr<ILogBook> getLogBook() = 0;
};
