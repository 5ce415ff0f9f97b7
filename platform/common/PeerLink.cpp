/*
 * Carries whole messages over stream sockets. listen() binds the socket and starts a thread whose
 * run() takes one connection at a time, reads an eight-byte length and that many bytes, and passes
 * the text to the handler; send() is the other end and needs no PeerLink object. The wake pipe
 * serves only to end that thread: the destructor writes to it, joins, and only then closes the
 * descriptors and removes the socket file.
 */
#include "common/PeerLink.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// The path and its terminating zero must fit in sun_path: with the 108 bytes Linux gives it, 107
// characters pass and 108 are refused.
bool socketAddress(const std::string& path, sockaddr_un& address, std::string& error)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        error = "socket path too long or empty: " + path;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a peer that has closed into an error return; otherwise SIGPIPE would
        // be raised, which by default ends the process.
        const ssize_t written = ::send(fd, data, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A stream may hand over fewer bytes than asked, so this loops until size is used up. An early
// close, an error or the receive timeout gives false; size 0 gives true without reading, so an
// empty message counts as whole.
bool readAll(int fd, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::recv(fd, data, size, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace

PeerLink::~PeerLink()
{
    if (m_thread.joinable()) {
        const char stop = 1;
        (void)!::write(m_wakeWrite, &stop, 1);
        m_thread.join();
    }
    for (int fd : {m_socket, m_wakeRead, m_wakeWrite}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (!m_path.empty()) {
        ::unlink(m_path.c_str());
    }
}

bool PeerLink::listen(const std::string& path, Handler handler, std::string& error)
{
    if (m_thread.joinable()) {
        error = "already listening on " + m_path;
        return false;
    }
    sockaddr_un address{};
    if (!socketAddress(path, address, error)) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int pipeFds[2] = {-1, -1};
    if (fd < 0 || ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("socket: ") + std::strerror(errno);
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    ::unlink(path.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        error = "cannot listen on " + path + ": " + std::strerror(errno);
        ::close(fd);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    // Set only once the socket listens, so a failed call leaves the object free to try again, and
    // before the thread starts, because run() reads these members without a lock.
    m_path = path;
    m_handler = std::move(handler);
    m_socket = fd;
    m_wakeRead = pipeFds[0];
    m_wakeWrite = pipeFds[1];
    m_thread = std::thread([this] { run(); });
    return true;
}

void PeerLink::run()
{
    pthread_setname_np(pthread_self(), "PeerLink");
    while (true) {
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Checked before the socket, so a stop wins over connections still waiting.
        if (fds[1].revents != 0) {
            return;
        }
        const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        // A peer that stops half-way through must not hold the link.
        timeval timeout{5, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // The length travels in host byte order, which both ends share on one machine. It is
        // compared with the bound before resize(), so a wrong length cannot cause a huge
        // allocation.
        uint64_t size = 0;
        std::string message;
        const bool whole = readAll(connection, reinterpret_cast<char*>(&size), sizeof size) &&
                           size <= kMaxMessageBytes && (message.resize(size), readAll(connection, message.data(), size));
        ::close(connection);
        if (whole && m_handler) {
            m_handler(message);
        }
    }
}

bool PeerLink::send(const std::string& path, const std::string& message, std::string& error)
{
    sockaddr_un address{};
    if (!socketAddress(path, address, error)) {
        return false;
    }
    if (message.size() > kMaxMessageBytes) {
        error = "message too long";
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // For "abc" the peer gets eight bytes holding 3, then the three characters. True means the
    // socket took them all, not that the handler has run.
    const uint64_t size = message.size();
    const bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                      writeAll(fd, reinterpret_cast<const char*>(&size), sizeof size) &&
                      writeAll(fd, message.data(), message.size());
    if (!sent) {
        error = "cannot reach " + path + ": " + std::strerror(errno);
    }
    ::close(fd);
    return sent;
}

} // namespace platform
