#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/system/error_code.hpp>

namespace velmora::ecs::devices {

// Receives the texts of the console's hardware buttons as UDP datagrams on a port of the IPv4
// any-address and emits each as receivedSignal, on a thread of its own ("Ext btn Listener").
// A port that cannot be bound throws boost::system::system_error to the creator.
class ExternalButtonListener : public QObject {
    Q_OBJECT
public:
    ExternalButtonListener(QObject* parent, int port);
    ~ExternalButtonListener() override;

    // The bound port (the one chosen by the system when 0 was given).
    uint16_t localPort() const { return m_port; }

signals:
    // At most the first 20 bytes of one datagram, decoded as UTF-8.
    void receivedSignal(QString signal);

private:
    void start();
    void start_receive();
    void handle_receive(const boost::system::error_code& error, std::size_t bytes);

    std::unique_ptr<std::thread> m_thread;
    boost::asio::io_context m_context;
    boost::asio::ip::udp::socket m_socket;
    boost::asio::ip::udp::endpoint m_remote;
    std::array<char, 20> m_buffer{};
    uint16_t m_port = 0;
};

} // namespace velmora::ecs::devices
