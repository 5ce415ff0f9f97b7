/*
 * Runs the remote-assistance model against a mock service on a private system bus. The suite
 * starts the bus, then the application; a test starts the mock when it needs it and drives it
 * through properties and signals. One test uses the model the GUI root published before the
 * service existed, to cover late arrival and loss of the service. The others build a fresh model
 * while the mock is already running. Commands and signals cross the bus asynchronously, so most of
 * their effects are polled with a wait rather than checked at once.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusVariant>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSignalSpy>

#include <memory>

#include "Devices/ExternalDevices.h"
#include "GUI/GuiBase.h"
#include "GUI/Settings/VncModel.h"
#include "PrivateSystemBus.h"
#include "StartedApplication.h"

using velmora::ecs::App;
using velmora::ecs::gui::VncModel;

namespace {

const char* kPellix = "com.velmora.Pellix";

// The started application, whose GUI root made its remote-assistance model before the
// remote-access mock runs; each test starts the mock and stops it again.
class VncModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The bus must be up before the application starts, because the application's model looks
        // for the service on it.
        bus = new ecs_test::PrivateSystemBus;
        ASSERT_TRUE(bus->running());
        started = new ecs_test::StartedApplication;
        // openConnections() dereferences the external devices, so the start is given a check that
        // they exist.
        started->start([] { return App::GetInstance()->GetExternalDevices() != nullptr; });
    }
    // The reverse of the set-up order: the application goes first, while its bus is still there.
    static void TearDownTestSuite()
    {
        delete started;
        started = nullptr;
        delete bus;
        bus = nullptr;
    }
    // The test's own model is destroyed before the mock stops, so it does not live through the
    // loss of the service. Clearing the pointer leaves the next test without a service until it
    // starts one.
    void TearDown() override
    {
        fresh.reset();
        ecs_test::PrivateSystemBus::stop(service);
        service = nullptr;
    }
    static VncModel* published()
    {
        // The cast gives null when the property is absent or holds another type, and the test
        // asserts on that before using the model.
        return qobject_cast<VncModel*>(
            App::GetInstance()->GetGui()->engine()->rootContext()->contextProperty("VncModel").value<QObject*>());
    }
    void startService(const QString& parameters = {})
    {
        QStringList arguments;
        // Without parameters the option is left out altogether, and the mock keeps its own initial
        // values.
        if (!parameters.isEmpty()) {
            arguments << "--parameters" << parameters;
        }
        service = bus->startTemplate(QStringLiteral(ECS_DBUS_MOCKS_DIR "/pellix.py"), kPellix, arguments);
        ASSERT_NE(service, nullptr);
    }
    static QDBusInterface properties()
    {
        // QDBusInterface cannot be copied; returning the temporary directly works through the
        // guaranteed elision of C++17.
        return QDBusInterface(kPellix, "/", "org.freedesktop.DBus.Properties", QDBusConnection::systemBus());
    }
    static void setProperty(const char* name, const QVariant& value)
    {
        // The Set method of the standard properties interface takes its value as a D-Bus variant.
        // A plain QVariant would be sent as its bare type and not match, hence the QDBusVariant
        // wrapper.
        properties().call("Set", "com.velmora.Pellix.Manager", QString::fromLatin1(name),
                          QVariant::fromValue(QDBusVariant(value)));
    }
    static QVariant serviceProperty(const char* name)
    {
        const QDBusMessage reply = properties().call("Get", "com.velmora.Pellix.Manager", QString::fromLatin1(name));
        // An empty reply gives an invalid QVariant, which converts to 0 or an empty string in the
        // comparisons.
        return reply.arguments().isEmpty() ? QVariant() : reply.arguments().at(0).value<QDBusVariant>().variant();
    }
    static void emitSignal(const char* name, const QVariantList& arguments = {}, const QString& signature = {})
    {
        // The request goes to the mock's control interface, and the mock then emits the signal
        // under the service's own interface. The signature describes the arguments, for example
        // "s" for one string; the default is a signal without arguments.
        QDBusInterface mock(kPellix, "/", "org.freedesktop.DBus.Mock", QDBusConnection::systemBus());
        QVariantList wrapped;
        for (const QVariant& argument : arguments) {
            wrapped << QVariant::fromValue(QDBusVariant(argument));
        }
        mock.call("EmitSignal", "com.velmora.Pellix.Manager", QString::fromLatin1(name), signature, wrapped);
    }
    static QStringList openConnections() { return App::GetInstance()->GetExternalDevices()->openExternalConnections(); }

    static inline ecs_test::PrivateSystemBus* bus = nullptr;
    static inline ecs_test::StartedApplication* started = nullptr;
    QProcess* service = nullptr;
    std::unique_ptr<VncModel> fresh;
};

} // namespace

TEST_F(VncModelTest, TheRootsModelConnectsWhenTheServiceComesLaterAndResetsWhenItGoes)
{
    VncModel* model = published();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getMessages().value(0), "Connecting to the service...");
    EXPECT_EQ(model->getFwStatus(), "Unknown");
    EXPECT_EQ(model->getPort(), 22);
    EXPECT_EQ(model->getSshPort(), 2222);
    EXPECT_EQ(model->getLogin(), "assistant");
    EXPECT_EQ(model->getHost(), QString::fromLatin1(VncModel::kDefaultHost));

    // The values differ from the defaults checked above, for example port 2022 against 22, so the
    // getters can only match if the model has read the service.
    startService(R"({"host": "192.0.2.10", "port": 2022, "ssh_tunnel_port": 2300, "login": "service", "fw_status": 0})");
    ASSERT_TRUE(ecs_test::waitUntil([model] { return model->getMessages().contains("Connected to the service"); }));
    EXPECT_EQ(model->getHost(), "192.0.2.10");
    EXPECT_EQ(model->getPort(), 2022);
    EXPECT_EQ(model->getSshPort(), 2300);
    EXPECT_EQ(model->getLogin(), "service");
    EXPECT_EQ(model->getFwStatus(), "Enable");

    // The proxy made at the service's start carries the commands and the signals.
    model->toggleVnc();
    // The close state is the inverse of open: it turns false once the tunnel is up.
    EXPECT_TRUE(ecs_test::waitUntil([model] { return !model->getVncCloseState(); }));
    EXPECT_EQ(model->getVcnTunnelStatus(), "Open");
    EXPECT_TRUE(openConnections().contains("VNC"));
    EXPECT_TRUE(ecs_test::waitUntil([model] { return model->getMessages().contains("VNC tunnel opened"); }));
    model->toggleVnc();
    EXPECT_TRUE(ecs_test::waitUntil([model] { return model->getVncCloseState(); }));
    EXPECT_FALSE(openConnections().contains("VNC"));

    // Created after the tunnel commands, so it counts only what the loss of the service causes.
    QSignalSpy changed(model, &VncModel::changed);
    ecs_test::PrivateSystemBus::stop(service);
    // The process is already stopped; clearing the pointer keeps TearDown() from handing it over a
    // second time.
    service = nullptr;
    ASSERT_TRUE(ecs_test::waitUntil([model] { return model->getMessages().last() == "Disconnected from service"; }));
    EXPECT_GE(changed.count(), 1);
    // Nothing read from the lost service may remain, so the getters are back at the values from
    // before it came.
    EXPECT_EQ(model->getPort(), 22);
    EXPECT_EQ(model->getSshPort(), 2222);
    EXPECT_EQ(model->getLogin(), "assistant");
    EXPECT_EQ(model->getFwStatus(), "Unknown");
    EXPECT_EQ(model->getHost(), QString::fromLatin1(VncModel::kDefaultHost));
}

TEST_F(VncModelTest, ReadsTheRunningServiceAtOnceAndReportsTunnelsAndFirewall)
{
    startService();
    fresh = std::make_unique<VncModel>();
    // Checked without a wait: the constructor itself must find the running service and log both
    // lines.
    EXPECT_EQ(fresh->getMessages(), (QStringList{"Connecting to the service...", "Connected to the service"}));

    struct Case {
        int vnc;
        int ssh;
        int fw;
        const char* vncText;
        const char* fwText;
        bool vncOpen;
        bool sshOpen;
        bool fwOpen;
    };
    // In these rows a tunnel counts as open for a nonzero status, even for 3, shown as "Not
    // installed", and for 7, which has no text. The firewall is listed as open for 1, 2 and 5, but
    // not for 0, 3 and 4.
    const std::vector<Case> cases{
        {3, 0, 2, "Not installed", "Disable", true, false, true},
        {1, 2, 0, "Broken", "Enable", true, true, false},
        {0, 3, 3, "Closed", "Unknown", false, true, false},
        {0, 0, 4, "Closed", "Not installed", false, false, false},
        {7, 0, 5, "", "", true, false, true},
        {0, 0, 1, "Closed", "Broken", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fw);
        setProperty("vnc_tunnel_status", c.vnc);
        setProperty("ssh_tunnel_status", c.ssh);
        setProperty("fw_status", c.fw);
        // The model takes over new property values on this signal, so it is sent once, after all
        // three are set.
        emitSignal("changed");
        // Neighbouring rows have different firewall texts, so the wait cannot be met by the state
        // the previous row left.
        ASSERT_TRUE(ecs_test::waitUntil([this, &c] { return fresh->getFwStatus() == c.fwText && fresh->getVcnTunnelStatus() == c.vncText; }));
        EXPECT_EQ(fresh->getVncCloseState(), !c.vncOpen);
        EXPECT_TRUE(ecs_test::waitUntil([&c] {
            return openConnections().contains("VNC") == c.vncOpen && openConnections().contains("SSH") == c.sshOpen &&
                   openConnections().contains("FW") == c.fwOpen;
        }));
    }
}

TEST_F(VncModelTest, APortEditWritesAtOnceAndShowsAtTheNextChange)
{
    startService();
    fresh = std::make_unique<VncModel>();
    ASSERT_EQ(fresh->getPort(), 22);
    fresh->setPort(2200);
    fresh->setSshPort(2400);
    fresh->setHost("198.51.100.7");
    fresh->setLogin("maker");
    // The setters write through to the service, while the getter below still returns 22 until the
    // service announces a change.
    EXPECT_EQ(serviceProperty("port").toInt(), 2200);
    EXPECT_EQ(serviceProperty("ssh_tunnel_port").toInt(), 2400);
    EXPECT_EQ(serviceProperty("host").toString(), "198.51.100.7");
    EXPECT_EQ(serviceProperty("login").toString(), "maker");
    EXPECT_EQ(fresh->getPort(), 22);
    emitSignal("changed");
    EXPECT_TRUE(ecs_test::waitUntil([this] { return fresh->getPort() == 2200; }));
    EXPECT_EQ(fresh->getSshPort(), 2400);
    EXPECT_EQ(fresh->getLogin(), "maker");

    // Firewall commands reach the service.
    fresh->toggleFw();
    EXPECT_TRUE(ecs_test::waitUntil([this] { return fresh->getFwStatus() == "Disable"; }));
    fresh->toggleFw();
    EXPECT_TRUE(ecs_test::waitUntil([this] { return fresh->getFwStatus() == "Enable"; }));
    fresh->appendExcludeFw();
    fresh->restartFw();
    fresh->toggleSsh();
    EXPECT_TRUE(ecs_test::waitUntil([this] { return fresh->getMessages().contains("Firewall restarted"); }));
    // No wait is needed: the exclusion was requested before the restart, so its line is expected
    // to be there once the restart's line has arrived.
    EXPECT_TRUE(fresh->getMessages().contains("Firewall exclusion appended"));
    EXPECT_TRUE(ecs_test::waitUntil([this] { return !fresh->getSshCloseState(); }));
}

TEST_F(VncModelTest, TheLogKeepsTheLast127Lines)
{
    startService();
    fresh = std::make_unique<VncModel>();
    // Two lines so far; 126 more make 128, and the first goes.
    for (int i = 1; i <= 126; ++i) {
        emitSignal("message", {QStringLiteral("line %1").arg(i)}, "s");
    }
    // The last line stands for the whole batch, since signals from one sender arrive in order.
    ASSERT_TRUE(ecs_test::waitUntil([this] { return fresh->getMessages().last() == "line 126"; }));
    const QStringList messages = fresh->getMessages();
    EXPECT_EQ(messages.size(), 127);
    // The line that fell out is "Connecting to the service...", so the second of the two opening
    // lines now leads.
    EXPECT_EQ(messages.first(), "Connected to the service");
}
