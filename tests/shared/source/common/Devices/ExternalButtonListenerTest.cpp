#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>

#include <mutex>
#include <thread>

#include "Devices/ExternalButtonListener.h"
#include "TestUtils.h"

using velmora::ecs::devices::ExternalButtonListener;

namespace {

// One datagram to the listener, sent by socat as a console's button board would.
void sendWithSocat(const QByteArray& bytes, uint16_t port)
{
    QProcess socat;
    socat.start(QStringLiteral("socat"), {QStringLiteral("-u"), QStringLiteral("STDIN"),
                                          QStringLiteral("UDP4-SENDTO:127.0.0.1:%1").arg(port)});
    ASSERT_TRUE(socat.waitForStarted());
    socat.write(bytes);
    socat.closeWriteChannel();
    ASSERT_TRUE(socat.waitForFinished());
    ASSERT_EQ(socat.exitCode(), 0);
}

} // namespace

TEST(ExternalButtonListenerTest, DatagramsBecomeSignalsInOrderCutToTwentyBytes)
{
    // Made before the listener's thread starts, so that the thread sees them made.
    std::mutex mutex;
    QStringList texts;
    std::thread::id emitter;
    ExternalButtonListener listener(nullptr, 0);
    ASSERT_NE(listener.localPort(), 0);
    QObject::connect(&listener, &ExternalButtonListener::receivedSignal, &listener,
                     [&](const QString& text) {
                         std::lock_guard<std::mutex> lock(mutex);
                         texts << text;
                         emitter = std::this_thread::get_id();
                     },
                     Qt::DirectConnection);
    sendWithSocat("BRIGHT_UP", listener.localPort());
    sendWithSocat("0123456789ABCDEFGHIJKLMNO", listener.localPort()); // 25 bytes
    sendWithSocat("BRIGHT_DOWN", listener.localPort());
    sendWithSocat("PWR_PRESSED", listener.localPort());
    // socat sends no empty datagram; python does.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import socket,sys; socket.socket(socket.AF_INET, socket.SOCK_DGRAM)"
                                 ".sendto(b'', ('127.0.0.1', int(sys.argv[1])))"),
                  QString::number(listener.localPort())});
    ASSERT_TRUE(python.waitForFinished());
    ASSERT_EQ(python.exitCode(), 0);
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return texts.size() == 5;
    }));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(texts, (QStringList{"BRIGHT_UP", "0123456789ABCDEFGHIJ", "BRIGHT_DOWN", "PWR_PRESSED", ""}));
    EXPECT_NE(emitter, std::this_thread::get_id());
}

TEST(ExternalButtonListenerTest, PortInUseIsRefusedToTheCreator)
{
    ExternalButtonListener first(nullptr, 0);
    EXPECT_THROW(ExternalButtonListener(nullptr, first.localPort()), boost::system::system_error);
}
