#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "routes/IRoutes.h"
#include "routes/RouteRecords.h"

namespace ecs_test {

// A routes database in memory, for tests of the routes store: records in list order, every
// operation recorded with the thread it ran on, single failures on demand, routes it lists
// but cannot read, and imports of scripted files. Safe from any thread.
class FakeRoutesDb : public IRoutesDb, public IRoutesDatabaseManager {
public:
    struct Call {
        std::string op;
        std::wstring uid;
        int status = -1;
        std::thread::id thread;
    };

    // IRoutesDb
    bool getRouteIds(std::vector<std::wstring>& uids) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (record("getRouteIds", {})) {
            return false;
        }
        uids.clear();
        for (const Route& route : m_routes) {
            uids.push_back(route.uid);
        }
        return true;
    }
    bool getRoute(const std::wstring& uid, Route& out) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (record("getRoute", uid) || m_unreadable.count(uid) != 0) {
            return false;
        }
        for (const Route& route : m_routes) {
            if (route.uid == uid) {
                out = route;
                return true;
            }
        }
        return false;
    }
    bool addRoute(const Route& route) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (record("addRoute", route.uid) || indexOf(route.uid) >= 0) {
            return false;
        }
        m_routes.push_back(route);
        return true;
    }
    bool deleteRoute(const std::wstring& uid) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (record("deleteRoute", uid)) {
            return false;
        }
        const int at = indexOf(uid);
        if (at >= 0) {
            m_routes.erase(m_routes.begin() + at);
        }
        return true;
    }
    bool replaceRoute(const Route& route) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (record("replaceRoute", route.uid)) {
            return false;
        }
        const int at = indexOf(route.uid);
        if (at >= 0) {
            m_routes.erase(m_routes.begin() + at);
        }
        m_routes.push_back(route);
        return true;
    }
    bool setRouteCheckStatus(const std::wstring& uid, int status) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (record("setRouteCheckStatus", uid, status)) {
            return false;
        }
        const int at = indexOf(uid);
        if (at < 0) {
            return false;
        }
        m_routes[at].checkStatus = status;
        return true;
    }
    bool resetAllRouteCheckStatus() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (record("resetAllRouteCheckStatus", {})) {
            return false;
        }
        for (Route& route : m_routes) {
            route.checkStatus = 0;
        }
        return true;
    }

    // IRoutesDatabaseManager
    std::weak_ptr<IRoutesDb> getRoutesDb() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_self;
    }
    bool importRouteFile(const std::wstring& path, std::wstring& newUid, bool zipped,
                         const std::wstring& newName) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (record("importRouteFile", path)) {
            return false;
        }
        auto it = m_files.find(path);
        if (it == m_files.end() || it->second.second != zipped) {
            return false;
        }
        Route route = it->second.first;
        route.uid = L"import" + std::to_wstring(++m_imports);
        if (!newName.empty()) {
            route.name = newName;
        }
        m_routes.push_back(route);
        newUid = route.uid;
        return true;
    }
    bool exportRouteToMedia(const std::wstring&, const Route&, bool) override { return false; }
    bool exportRouteFile(const Route&, const std::wstring&, bool) override { return false; }
    bool readRouteFile(const std::wstring&, bool, int&, int64_t&) override { return false; }

    // Test control.
    static std::shared_ptr<FakeRoutesDb> create()
    {
        auto db = std::make_shared<FakeRoutesDb>();
        db->m_self = db;
        db->m_strong = db;
        return db;
    }
    // Stores without the uniqueness check, so that a test can make duplicates.
    void seed(const Route& route)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_routes.push_back(route);
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_routes.clear();
        m_calls.clear();
        m_failNext.clear();
        m_unreadable.clear();
    }
    void failNext(const std::string& op)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failNext.insert(op);
    }
    void setUnreadable(const std::wstring& uid)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_unreadable.insert(uid);
    }
    // getRoutesDb() answers an expired reference from now on (or a live one again).
    void setDatabaseGone(bool gone)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_self = gone ? std::weak_ptr<FakeRoutesDb>() : m_strong;
    }
    void addFile(const std::wstring& path, const Route& route, bool zipped)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_files[path] = {route, zipped};
    }
    std::vector<Route> stored() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_routes;
    }
    bool stored(const std::wstring& uid, Route& out) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Route& route : m_routes) {
            if (route.uid == uid) {
                out = route;
                return true;
            }
        }
        return false;
    }
    std::vector<Call> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::vector<Call> calls(const std::string& op) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Call> result;
        std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(result),
                     [&op](const Call& call) { return call.op == op; });
        return result;
    }
    void clearCalls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

private:
    // True when the call is to fail.
    bool record(const std::string& op, const std::wstring& uid, int status = -1)
    {
        m_calls.push_back({op, uid, status, std::this_thread::get_id()});
        auto it = m_failNext.find(op);
        if (it == m_failNext.end()) {
            return false;
        }
        m_failNext.erase(it);
        return true;
    }
    int indexOf(const std::wstring& uid) const
    {
        for (size_t i = 0; i < m_routes.size(); ++i) {
            if (m_routes[i].uid == uid) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    mutable std::mutex m_mutex;
    std::weak_ptr<FakeRoutesDb> m_self;   // what getRoutesDb() hands out
    std::weak_ptr<FakeRoutesDb> m_strong; // this object
    std::vector<Route> m_routes;
    std::vector<Call> m_calls;
    std::multiset<std::string> m_failNext;
    std::set<std::wstring> m_unreadable;
    std::map<std::wstring, std::pair<Route, bool>> m_files;
    int m_imports = 0;
};

} // namespace ecs_test
