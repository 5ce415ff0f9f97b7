#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "event_dispatch/payloads/Waterposts.h"

namespace platform {

class DispatcherStandIn;

// The console's water-level data source on a small scale. It listens on the dispatcher for the
// module's requests 1 to 4 and answers from the dispatcher's thread, through its queue, never
// inside the request: 6 the stored credentials, 7 the posts, 8 a post's readings of the last 24 h
// every 10 minutes along a tide curve, 9 the connection status, 10 its networking. The
// credentials of the last good connection are kept in a file that only its user may read; they
// never reach a log.
class WaterLevelStandIn {
public:
    // A post with the tide it measures: level = mean + amplitude × cos(2π t / 12.42 h + phase).
    struct TidePost {
        WaterPost post;
        double mean = 0.0;
        double amplitude = 0.0;
        double phase = 0.0;
    };

    static constexpr int64_t kReadingStepSeconds = 600;
    static constexpr int64_t kReadingsSpanSeconds = 24 * 3600;
    static constexpr double kTidePeriodSeconds = 12.42 * 3600.0;

    // Listens on `dispatcher` from now on; the credentials file is `credentialsPath`.
    WaterLevelStandIn(std::shared_ptr<DispatcherStandIn> dispatcher, QString credentialsPath);
    ~WaterLevelStandIn();

    WaterLevelStandIn(const WaterLevelStandIn&) = delete;
    WaterLevelStandIn& operator=(const WaterLevelStandIn&) = delete;

    // The three posts of the harbour approach the host's voyage sails.
    static std::vector<TidePost> fixturePosts();
    // Readings of one post for the 24 h up to `nowSeconds`, on whole 10-minute steps, oldest first.
    static std::vector<WaterMark> tideReadings(const TidePost& post, int64_t nowSeconds);

    // Test control.
    // The account the source accepts: a connection to another address is status 3, another
    // login or password status 2.
    void setAccount(const QString& address, const QString& login, const QString& password);
    void setPosts(std::vector<TidePost> posts);
    // The next connection attempt answers this status instead (1 or 4, say), once.
    void scriptNextStatus(WaterpostStatus status);
    // Reports the connection lost (status 1) when it was up.
    void dropConnection();
    // Publishes event 10.
    void setNetworking(bool up);
    // Seconds since 1970 by the source's clock; the system's by default.
    void setClock(std::function<int64_t()> nowSeconds);
    bool isConnected() const;
    // What the credentials file holds now; empty when there is none or it cannot be read.
    std::optional<Credentials> storedCredentials() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform
