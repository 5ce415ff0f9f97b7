#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

namespace platform {

class BridgeStandIn;

// What a --drive component may do to the consoles around this one, as their operators would:
// ask for the role, answer this console's requests, hand the role around. Published to the
// driver as "Bridge".
class BridgeControl : public QObject {
    Q_OBJECT
public:
    explicit BridgeControl(std::weak_ptr<BridgeStandIn> bridge, QObject* parent = nullptr);

    Q_INVOKABLE void peerRequestsMaster(const QString& id) const;
    // "accept", "refuse" or "silent": how the master peer answers this console's requests.
    Q_INVOKABLE void setAutoReply(const QString& reply) const;
    // Empty: no master.
    Q_INVOKABLE void setMaster(const QString& id) const;
    Q_INVOKABLE void waitForMaster() const;
    Q_INVOKABLE QString master() const;
    // The types of the bridge events this console sent, in order.
    Q_INVOKABLE QVariantList receivedTypes() const;

private:
    std::weak_ptr<BridgeStandIn> m_bridge;
};

} // namespace platform
