#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QDBusInterface;
class QDBusServiceWatcher;

namespace velmora::ecs::gui {

namespace pellix {
// States of a remote-assistance tunnel as the service reports them.
enum TunnelStatus { Closed = 0, Broken = 1, Open = 2, NotInstalled = 3 };
} // namespace pellix

// Remote assistance through the maker's remote-access service on the system bus: opens and
// closes the VNC and SSH tunnels, shows their state and the firewall's, sends firewall commands,
// edits host, port, SSH local port and login, keeps the service's last messages, and tells the
// external-device registry which of "VNC", "SSH" and "FW" count as open connections. GUI
// thread only; every call waits for the service.
class VncModel : public QObject {
    Q_OBJECT

public:
    static const char* const kService;
    static const char* const kPath;
    static const char* const kInterface;
    // The maker's assistance host is configuration of the console; the service's own value
    // replaces it at the first refresh.
    static const char* const kDefaultHost;
    static constexpr int kDefaultPort = 22;
    static constexpr int kDefaultSshPort = 2222;
    static const char* const kDefaultLogin;
    static constexpr int kMessageLines = 127;

    explicit VncModel(QObject* parent = nullptr);
    ~VncModel() override;

    static QString tunStatus(int status);
    static QString fwStatusText(int status);

public slots:
    void refresh();
    void toggleVnc();
    void toggleSsh();
    void toggleFw();
    void appendExcludeFw();
    void restartFw();
    bool getVncCloseState() const { return m_vncStatus == pellix::Closed; }
    bool getSshCloseState() const { return m_sshStatus == pellix::Closed; }
    bool getFwEnableState() const { return m_fwStatus == 0 || m_fwStatus == 3 || m_fwStatus == 4; }
    QString getVcnTunnelStatus() const { return tunStatus(m_vncStatus); }
    QString getSshTunnelStatus() const { return tunStatus(m_sshStatus); }
    QString getFwStatus() const { return fwStatusText(m_fwStatus); }
    QString getHost() const { return m_host; }
    int getPort() const { return m_port; }
    int getSshPort() const { return m_sshPort; }
    QString getLogin() const { return m_login; }
    void setHost(const QString& value);
    void setPort(int value);
    void setSshPort(int value);
    void setLogin(const QString& value);
    QStringList getMessages() const { return m_messages; }
    void onRegistered();
    void onUnregistered();
    void onMessage(const QString& message);

signals:
    void changed();

private:
    void buildInterface();
    void call(const char* method);
    QVariant readProperty(const char* name) const;
    void writeProperty(const char* name, const QVariant& value);
    void appendMessage(const QString& line);

    int m_vncStatus = pellix::Closed;
    int m_sshStatus = pellix::Closed;
    int m_fwStatus = 3;
    QString m_host;
    int m_port = kDefaultPort;
    int m_sshPort = kDefaultSshPort;
    QString m_login;
    QDBusServiceWatcher* m_watcher = nullptr;
    QDBusInterface* m_interface = nullptr;
    QStringList m_messages;
};

} // namespace velmora::ecs::gui
