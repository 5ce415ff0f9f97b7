#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "RouteSqlStore.h"
#include "RoutesDbLocation.h"
#include "RoutesDbOperation.h"
#include "RtzVersion.h"
#include "logger/ILogger.h"
#include "routes/IRoutes.h"

namespace platform {

// The routes database module on a small scale: the store of routes (RouteSqlStore) and the
// route files, RTZ and RTZP, that are imported into it and exported from it.
//
// Must be owned by a std::shared_ptr: getRoutesDatabaseManager hands out this same object.
class RoutesStandIn : public IRoutes,
                      public IRoutesDatabaseManager,
                      public std::enable_shared_from_this<RoutesStandIn> {
public:
    static constexpr const char* kInterfaceId = "a3adfade-1adb-11ec-9631-af5a9cdf684q";
    using Clock = std::function<int64_t()>; // seconds since the epoch

    RoutesStandIn(RoutesDbLocation location, std::weak_ptr<velmora::logger::ILogger> logger, Clock clock = {});
    ~RoutesStandIn() override;

    RoutesStandIn(const RoutesStandIn&) = delete;
    RoutesStandIn& operator=(const RoutesStandIn&) = delete;

    // "<configuration root>/routes_db/routes.sqlite"
    static RoutesDbLocation defaultLocation(const QString& configRoot);

    // IBaseInterface
    InterfaceInfo interfaceInfo() const override;
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager> manager) override;
    void interfaceIsRegistered(std::string interfaceId) override;
    void allInterfacesIsRegistered() override;

    // IRoutes
    std::shared_ptr<IRoutesDatabaseManager> getRoutesDatabaseManager() override;

    // IRoutesDatabaseManager
    std::weak_ptr<IRoutesDb> getRoutesDb() override;
    bool importRouteFile(const std::wstring& path, std::wstring& newUid, bool zipped,
                         const std::wstring& newName) override;
    bool exportRouteToMedia(const std::wstring& mediumRoot, const Route& route, bool zipped) override;
    bool exportRouteFile(const Route& route, const std::wstring& directory, bool zipped) override;
    bool readRouteFile(const std::wstring& path, bool zipped, int& version, int64_t& changedSecs) override;

    // Whether a name may become one component of a path: not empty, no separator, no "." or
    // "..", no leading dot, no control character, and short enough for a file name.
    static bool isSafeFileName(const QString& name);

    // Test control.
    QString dataDir() const; // the directory of the SQLite file; empty for PostgreSQL
    const RoutesDbLocation& location() const { return m_store->location(); }
    std::shared_ptr<RouteSqlStore> store() const { return m_store; }
    bool seed(const Route& route);
    void failNext(RoutesDbOperation operation);
    bool corrupt(const QString& uid);
    bool storedText(const QString& uid, QByteArray& text);
    bool setExportVersion(const QString& version); // "1.0", "1.1" or "1.2" for plain exports
    QString lastRefusal() const;

private:
    void log(velmora::logger::LogSeverity severity, const QString& text) const;
    void refuse(const QString& text);
    bool takeFailure(RoutesDbOperation operation);
    // The route text of a file, its name to compare with the route's, refused files logged.
    bool readFileText(const QString& path, bool zipped, QByteArray& text, QString& baseName);
    bool exportInto(const Route& route, const QString& directory, bool zipped, RoutesDbOperation operation);

    const std::weak_ptr<velmora::logger::ILogger> m_logger;
    const Clock m_clock;
    std::shared_ptr<RouteSqlStore> m_store;
    mutable std::mutex m_mutex; // guards the members below
    std::mutex m_importMutex;   // one import at a time picks its uid
    RtzVersion m_exportVersion = RtzVersion::V1_0;
    QString m_lastRefusal;
    std::multiset<RoutesDbOperation> m_failures;
};

} // namespace platform
