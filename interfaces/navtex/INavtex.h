#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <QGeoCoordinate>

#include "host/IBaseInterface.h"

namespace velmora {
enum NavtexMessageFrequency : int { NotOverAir = 0, F490 = 1, F518 = 2, F4209_5 = 3 };
struct NavtexMessageHeader {
    uint32_t id = 0;
    std::string code; // "B1B2B3B4"
    int frequency = 0;
    int64_t time = 0;
    bool valid = false;
    bool unread = true;
};
struct NavtexMessage : NavtexMessageHeader {
    std::string body;
    std::vector<QGeoCoordinate> coordinates;
};
struct NavtexFilter {
    std::list<char> transmitters;
    std::list<char> subjects;
};
} // namespace velmora

class INavtex {
public:
    virtual ~INavtex() = default;
    virtual bool deleteMessage(uint32_t id) = 0;
    virtual bool markAsRead(uint32_t id) = 0;
    virtual bool getMessageHeaders(std::vector<velmora::NavtexMessageHeader>& out) = 0;
    virtual bool getMessage(uint32_t id, velmora::NavtexMessage& out) = 0;
    virtual void setFilter(int frequency, const velmora::NavtexFilter& filter) = 0;
    virtual bool getFilter(int frequency, velmora::NavtexFilter& out) = 0;
    virtual bool parseCoordinates(const std::string& text, std::vector<QGeoCoordinate>& out) = 0;
};

class INavtexPlugin : public IBaseInterface {
public:
    virtual std::shared_ptr<INavtex> getNavtex() = 0;
};
