#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "dispatcher/DispatcherStandIn.h"
#include "logger/ILogger.h"
#include "navtex/INavtex.h"

namespace platform {

// The NAVTEX receiver module on a small scale. Its store is a directory with one file per
// message (NavtexMessageFile), named by the message's id, read when the store is opened and
// written through on every change; its reception filters, one per frequency, are kept in
// "filters.json" there. A received message (addMessage) that the filter of its frequency
// refuses, or whose identifier the store already holds, is not stored, as a receiver drops
// it; otherwise it is stored and announced with event 70, which the dispatcher delivers on its
// own thread, never inside the call. The GUI thread and the module's parse job call it at once:
// one mutex, never held while publishing.
class NavtexStandIn : public INavtexPlugin, public INavtex, public std::enable_shared_from_this<NavtexStandIn> {
public:
    enum class Operation { DeleteMessage, MarkAsRead, GetMessageHeaders, GetMessage, GetFilter, ParseCoordinates };

    explicit NavtexStandIn(std::shared_ptr<DispatcherStandIn> dispatcher = {},
                           std::weak_ptr<velmora::logger::ILogger> logger = {});

    InterfaceInfo interfaceInfo() const override;
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}
    std::shared_ptr<INavtex> getNavtex() override;

    bool deleteMessage(uint32_t id) override;
    bool markAsRead(uint32_t id) override;
    bool getMessageHeaders(std::vector<velmora::NavtexMessageHeader>& out) override;
    bool getMessage(uint32_t id, velmora::NavtexMessage& out) override;
    void setFilter(int frequency, const velmora::NavtexFilter& filter) override;
    bool getFilter(int frequency, velmora::NavtexFilter& out) override;
    bool parseCoordinates(const std::string& text, std::vector<QGeoCoordinate>& out) override;

    // Opens (and creates) the store's directory and reads its messages and filters; a file
    // that is no message is skipped with a log line. Without a directory the store lives in
    // memory only.
    bool open(const QString& directory);
    // Puts the project's sample messages into an empty store; false when it holds messages.
    bool seedSamples();
    // The samples the store is seeded with, and the one a receiver delivers after the start.
    static std::vector<velmora::NavtexMessage> samples();
    static velmora::NavtexMessage arrivalSample();

    // A message as the receiver hands it over; its id is the store's choice. True when it
    // was stored (and event 70 queued), with its id in `id`.
    bool addMessage(velmora::NavtexMessage message, uint32_t* id = nullptr);

    // Test control.
    // The next call of the operation answers false and changes nothing.
    void failNext(Operation operation);
    // While held, parseCoordinates waits before it answers.
    void holdParses(bool hold);
    int parseCalls() const;
    size_t messageCount() const;
    // The filter accepts every letter of a frequency nobody set.
    static velmora::NavtexFilter acceptAll();

private:
    bool takeFailure(Operation operation);
    bool writeMessage(const velmora::NavtexMessage& message, uint32_t id, QString& error) const;
    bool saveFilters(QString& error) const;
    void loadFilters();
    void log(velmora::logger::LogSeverity severity, const QString& text) const;
    QString messagePath(uint32_t id) const;

    std::weak_ptr<DispatcherStandIn> m_dispatcher;
    std::weak_ptr<velmora::logger::ILogger> m_logger;
    mutable std::mutex m_mutex;
    QString m_directory;
    std::map<uint32_t, velmora::NavtexMessage> m_messages;
    std::map<int, velmora::NavtexFilter> m_filters;
    std::multiset<Operation> m_failures;
    int m_parseCalls = 0;
    bool m_parsesHeld = false;
    std::condition_variable m_parseRelease;
};

} // namespace platform
