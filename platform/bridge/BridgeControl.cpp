/*
 * Forwards a driver's calls to the bridge, converting between Qt and standard types. The bridge is
 * held weakly and locked for the length of a call, so this object does not keep it alive. Once it
 * is gone, commands do nothing and queries return empty values.
 */
#include "bridge/BridgeControl.h"

#include "bridge/BridgeStandIn.h"

namespace platform {

BridgeControl::BridgeControl(std::weak_ptr<BridgeStandIn> bridge, QObject* parent)
    : QObject(parent), m_bridge(std::move(bridge))
{
}

void BridgeControl::peerRequestsMaster(const QString& id) const
{
    if (auto bridge = m_bridge.lock()) {
        bridge->peerRequestsMaster(id.toStdString());
    }
}

void BridgeControl::setAutoReply(const QString& reply) const
{
    auto bridge = m_bridge.lock();
    if (!bridge) {
        return;
    }
    if (reply == QLatin1String("refuse")) {
        bridge->setAutoReply(BridgeStandIn::AutoReply::Refuse);
    } else if (reply == QLatin1String("silent")) {
        bridge->setAutoReply(BridgeStandIn::AutoReply::Silent);
    } else {
        // Any other text, a misspelt one included, selects Accept.
        bridge->setAutoReply(BridgeStandIn::AutoReply::Accept);
    }
}

void BridgeControl::setMaster(const QString& id) const
{
    if (auto bridge = m_bridge.lock()) {
        bridge->setMaster(id.toStdString());
    }
}

void BridgeControl::waitForMaster() const
{
    if (auto bridge = m_bridge.lock()) {
        bridge->waitForMaster();
    }
}

QString BridgeControl::master() const
{
    auto bridge = m_bridge.lock();
    return bridge ? QString::fromStdString(bridge->master()) : QString();
}

QVariantList BridgeControl::receivedTypes() const
{
    QVariantList types;
    if (auto bridge = m_bridge.lock()) {
        // The event list is a copy, so events arriving meanwhile do not disturb the loop; types
        // are returned as plain numbers.
        for (const BridgeEvent& event : bridge->received()) {
            types << event.type;
        }
    }
    return types;
}

} // namespace platform
