#include "Devices/ExternalButtonListener.h"

#include <pthread.h>

#include <cerrno>

namespace velmora::ecs::devices {

ExternalButtonListener::ExternalButtonListener(QObject* parent, int port)
    : QObject(parent),
      m_socket(m_context, boost::asio::ip::udp::endpoint(boost::asio::ip::udp::v4(), static_cast<uint16_t>(port))),
      m_remote(boost::asio::ip::address_v4::any(), 0)
{
    m_port = m_socket.local_endpoint().port();
    start_receive();
    if (!m_thread) {
        m_thread = std::make_unique<std::thread>([this] { start(); });
    }
}

ExternalButtonListener::~ExternalButtonListener()
{
    m_context.stop();
    if (m_thread) {
        if (m_thread->joinable()) {
            m_thread->join();
        }
        m_thread.reset();
    }
    boost::system::error_code ignored;
    m_socket.close(ignored);
}

void ExternalButtonListener::start()
{
    pthread_setname_np(pthread_self(), "Ext btn Listener");
    m_context.run();
}

void ExternalButtonListener::start_receive()
{
    m_socket.async_receive_from(boost::asio::buffer(m_buffer), m_remote,
                                [this](const boost::system::error_code& error, std::size_t bytes) {
                                    handle_receive(error, bytes);
                                });
}

void ExternalButtonListener::handle_receive(const boost::system::error_code& error, std::size_t bytes)
{
    // A datagram longer than the buffer is cut to it; the button texts are short.
    if (!error || error.value() == EMSGSIZE) {
        const std::size_t n = std::min(bytes, m_buffer.size());
        emit receivedSignal(QString::fromUtf8(m_buffer.data(), static_cast<int>(n)));
        start_receive();
    }
    // Any other error leaves the context without work: the listening ends.
}

} // namespace velmora::ecs::devices
