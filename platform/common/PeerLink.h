#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace platform {

// The network between two stand-ins of one kind (sensor managers, dispatchers) in two processes
// of one machine: each listens on a local (UNIX) socket of its own and connects to the other's
// to hand over one message, a length-prefixed text, per connection. Messages are handled on the
// listening thread.
class PeerLink {
public:
    using Handler = std::function<void(const std::string& message)>;
    static constexpr size_t kMaxMessageBytes = 64u << 20;

    PeerLink() = default;
    ~PeerLink();
    PeerLink(const PeerLink&) = delete;
    PeerLink& operator=(const PeerLink&) = delete;

    // Replaces a stale socket file at the path. False with the reason when it cannot listen.
    bool listen(const std::string& path, Handler handler, std::string& error);
    // One message to the socket at the path; false with the reason when it was not handed over.
    static bool send(const std::string& path, const std::string& message, std::string& error);

private:
    void run();

    std::string m_path;
    Handler m_handler;
    int m_socket = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::thread m_thread;
};

} // namespace platform
