#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/IBaseInterface.h"

struct Route;

class IRoutesDb {
public:
    virtual ~IRoutesDb() = default;
    virtual bool getRouteIds(std::vector<std::wstring>& uids) = 0;
    virtual bool getRoute(const std::wstring& uid, Route& out) = 0;
    virtual bool addRoute(const Route& route) = 0;
    virtual bool deleteRoute(const std::wstring& uid) = 0;
    // The route stored under route.uid, if any, and the new one change places in one
    // transaction: a crash leaves one or the other, never neither.
    virtual bool replaceRoute(const Route& route) = 0;
    virtual bool setRouteCheckStatus(const std::wstring& uid, int status) = 0;
    virtual bool resetAllRouteCheckStatus() = 0;
};

class IRoutesDatabaseManager {
public:
    virtual ~IRoutesDatabaseManager() = default;
    virtual std::weak_ptr<IRoutesDb> getRoutesDb() = 0;
    virtual bool importRouteFile(const std::wstring& path, std::wstring& newUid, bool zipped,
                                 const std::wstring& newName) = 0;
    virtual bool exportRouteToMedia(const std::wstring& mediumRoot, const Route& route, bool zipped) = 0;
    virtual bool exportRouteFile(const Route& route, const std::wstring& directory, bool zipped) = 0;
    virtual bool readRouteFile(const std::wstring& path, bool zipped, int& version, int64_t& changedSecs) = 0;
};

class IRoutes : public IBaseInterface {
public:
    virtual std::shared_ptr<IRoutesDatabaseManager> getRoutesDatabaseManager() = 0;
};
