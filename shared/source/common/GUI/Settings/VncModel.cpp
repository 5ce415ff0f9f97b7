#include "GUI/Settings/VncModel.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include "Devices/ExternalDevices.h"
#include "app/App.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

const char* const VncModel::kService = "com.velmora.Pellix";
const char* const VncModel::kPath = "/";
const char* const VncModel::kInterface = "com.velmora.Pellix.Manager";
const char* const VncModel::kDefaultHost = "";
const char* const VncModel::kDefaultLogin = "assistant";

VncModel::VncModel(QObject* parent)
    : QObject(parent), m_host(QString::fromLatin1(kDefaultHost)), m_login(QString::fromLatin1(kDefaultLogin))
{
    appendMessage(tr("Connecting to the service..."));
    m_watcher = new QDBusServiceWatcher(QString::fromLatin1(kService), QDBusConnection::systemBus(),
                                        QDBusServiceWatcher::WatchForRegistration |
                                            QDBusServiceWatcher::WatchForUnregistration,
                                        this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &VncModel::onRegistered);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &VncModel::onUnregistered);
    onRegistered();
}

VncModel::~VncModel() = default;

QString VncModel::tunStatus(int status)
{
    switch (status) {
    case pellix::Closed: return tr("Closed");
    case pellix::Broken: return tr("Broken");
    case pellix::Open: return tr("Open");
    case pellix::NotInstalled: return tr("Not installed");
    default: return QString();
    }
}

QString VncModel::fwStatusText(int status)
{
    switch (status) {
    case 0: return tr("Enable");
    case 1: return tr("Broken");
    case 2: return tr("Disable");
    case 3: return tr("Unknown");
    case 4: return tr("Not installed");
    default: return QString();
    }
}

void VncModel::buildInterface()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (m_interface != nullptr) {
        bus.disconnect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                       QStringLiteral("changed"), this, SLOT(refresh()));
        bus.disconnect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                       QStringLiteral("message"), this, SLOT(onMessage(QString)));
        delete m_interface;
        m_interface = nullptr;
    }
    // A proxy made while the service was away stays invalid: it is made anew at each
    // registration, with its signal connections.
    m_interface = new QDBusInterface(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                     QString::fromLatin1(kInterface), bus, this);
    bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                QStringLiteral("changed"), this, SLOT(refresh()));
    bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                QStringLiteral("message"), this, SLOT(onMessage(QString)));
}

void VncModel::onRegistered()
{
    buildInterface();
    if (m_interface == nullptr || !m_interface->isValid()) {
        return;
    }
    appendMessage(tr("Connected to the service"));
    refresh();
}

void VncModel::onUnregistered()
{
    m_vncStatus = pellix::Closed;
    m_sshStatus = pellix::Closed;
    m_fwStatus = 3;
    m_host = QString::fromLatin1(kDefaultHost);
    m_port = kDefaultPort;
    m_sshPort = kDefaultSshPort;
    m_login = QString::fromLatin1(kDefaultLogin);
    onMessage(tr("Disconnected from service"));
}

QVariant VncModel::readProperty(const char* name) const
{
    QDBusMessage request = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
    request << QString::fromLatin1(kInterface) << QString::fromLatin1(name);
    const QDBusReply<QDBusVariant> reply = QDBusConnection::systemBus().call(request);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

void VncModel::writeProperty(const char* name, const QVariant& value)
{
    QDBusMessage request = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Set"));
    request << QString::fromLatin1(kInterface) << QString::fromLatin1(name) << QVariant::fromValue(QDBusVariant(value));
    QDBusConnection::systemBus().call(request);
}

void VncModel::refresh()
{
    if (m_interface == nullptr || !m_interface->isValid()) {
        return;
    }
    m_vncStatus = readProperty("vnc_tunnel_status").toInt();
    m_sshStatus = readProperty("ssh_tunnel_status").toInt();
    m_fwStatus = readProperty("fw_status").toInt();
    m_host = readProperty("host").toString();
    m_port = readProperty("port").toInt();
    m_sshPort = readProperty("ssh_tunnel_port").toInt();
    m_login = readProperty("login").toString();
    App* app = App::GetInstance();
    if (devices::ExternalDevices* registry = app != nullptr ? app->GetExternalDevices() : nullptr) {
        const auto report = [registry](const QString& source, bool closed) {
            if (closed) {
                registry->externalConnectionClosed(source);
            } else {
                registry->externalConnectionOpened(source);
            }
        };
        report(QStringLiteral("VNC"), getVncCloseState());
        report(QStringLiteral("SSH"), getSshCloseState());
        report(QStringLiteral("FW"), getFwEnableState());
    }
    emit changed();
}

void VncModel::call(const char* method)
{
    if (m_interface == nullptr) {
        return;
    }
    m_interface->call(QDBus::Block, QString::fromLatin1(method));
}

void VncModel::toggleVnc()
{
    call(getVncCloseState() ? "openVncTunnel" : "closeVncTunnel");
}

void VncModel::toggleSsh()
{
    call(getSshCloseState() ? "openSshTunnel" : "closeSshTunnel");
}

void VncModel::toggleFw()
{
    call(getFwEnableState() ? "disableUfw" : "enableUfw");
}

void VncModel::appendExcludeFw()
{
    call("appendUfwExclude");
}

void VncModel::restartFw()
{
    call("restartUfw");
}

void VncModel::setHost(const QString& value)
{
    writeProperty("host", value);
}

void VncModel::setPort(int value)
{
    writeProperty("port", value);
}

void VncModel::setSshPort(int value)
{
    writeProperty("ssh_tunnel_port", value);
}

void VncModel::setLogin(const QString& value)
{
    writeProperty("login", value);
}

void VncModel::appendMessage(const QString& line)
{
    m_messages << line;
    while (m_messages.size() > kMessageLines) {
        m_messages.removeFirst();
    }
}

void VncModel::onMessage(const QString& message)
{
    appendMessage(message);
    emit changed();
}

} // namespace velmora::ecs::gui
