/*
 * Keeps radio targets by MMSI and turns them into marks, vector lines and pickable objects. A
 * setter changes the state and records the call under the mutex, then notifies after its inner
 * block has released it. The two Locked hooks run with the mutex already held, so they read the
 * map directly and must not lock.
 */
#include "SorrelTargetsLayerStandIn.h"

#include <cmath>

#include "LayerObjects.h"
#include "SorrelTargetStandIn.h"
#include "sdk/Codes.h"

namespace platform {

SorrelTargetsLayerStandIn::SorrelTargetsLayerStandIn(int id)
    : LayerStandIn(id)
{
}

void SorrelTargetsLayerStandIn::setVectorParameters(bool overGround, int lengthSeconds, int markStepSeconds)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_overGround = overGround;
        m_vectorSeconds = lengthSeconds;
        // The mark step goes into the call record alone; drawing uses the other two values.
        record("setVectorParameters(" + std::string(overGround ? "true" : "false") + "," + std::to_string(lengthSeconds)
               + "," + std::to_string(markStepSeconds) + ")");
    }
    notifyChanged();
}

void SorrelTargetsLayerStandIn::updateTarget(const velmora::vlm_sdk::SorrelTarget& target)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_targets[target.mmsi] = target;
        record("updateTarget(" + std::to_string(target.mmsi) + ")");
    }
    notifyChanged();
}

void SorrelTargetsLayerStandIn::removeTarget(uint64_t mmsi)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The selection stays, so a target that returns under the same number is selected again.
        m_targets.erase(mmsi);
        record("removeTarget(" + std::to_string(mmsi) + ")");
    }
    notifyChanged();
}

void SorrelTargetsLayerStandIn::setSelectedTarget(uint64_t id)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The id is not checked against the map, so a target may be selected before its first
        // update.
        m_selected = id;
        record("setSelectedTarget(" + std::to_string(id) + ")");
    }
    notifyChanged();
}

std::vector<velmora::vlm_sdk::SorrelTarget> SorrelTargetsLayerStandIn::targets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<velmora::vlm_sdk::SorrelTarget> out;
    for (const auto& entry : m_targets) {
        out.push_back(entry.second);
    }
    return out;
}

uint64_t SorrelTargetsLayerStandIn::selected() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_selected;
}

void SorrelTargetsLayerStandIn::drawLocked(GeoPicture& picture) const
{
    for (const auto& entry : m_targets) {
        const auto& target = entry.second;
        if (!target.position.isValid()) {
            continue;
        }
        // Zero already counts as distress; a negative value means none.
        const auto role = target.distress >= 0 ? GeoPicture::Role::DistressTarget : GeoPicture::Role::Target;
        picture.marks.push_back({target.position, GeoPicture::Shape::Triangle, role,
                                 entry.first == m_selected ? 16.0 : 12.0, QString::number(target.mmsi)});
        if (std::isfinite(target.cog) && std::isfinite(target.sog) && target.sog > 0.0) {
            // Knots become metres a second, then metres over the vector time: 10 knots for the
            // default 360 s gives 10 * 1852 / 3600 * 360 = 1852 m.
            const double metres = target.sog * 1852.0 / 3600.0 * m_vectorSeconds;
            picture.lines.push_back({{target.position, target.position.atDistanceAndAzimuth(metres, target.cog)}, role, 1.5,
                                     !m_overGround, false});
        }
    }
}

void SorrelTargetsLayerStandIn::collectLocked(const QRectF& rect, std::vector<std::shared_ptr<IChartObject>>& out) const
{
    for (const auto& entry : m_targets) {
        const auto& target = entry.second;
        // The rectangle has longitude as x and latitude as y.
        if (!target.position.isValid() || !rect.contains(target.position.longitude(), target.position.latitude())) {
            continue;
        }
        ChartObjectStandIn::Data data;
        // Keys must stay below 2^40 to keep clear of the layer's own bits; a nine-digit MMSI needs
        // 30.
        data.identity = objectIdentity(entry.first);
        data.group = sdk_codes::GroupModule;
        data.code = sdk_codes::CodeTarget;
        data.rings = {{target.position}};
        data.target = std::make_shared<SorrelTargetStandIn>(target, entry.first == m_selected);
        out.push_back(std::make_shared<ChartObjectStandIn>(std::move(data)));
    }
}

} // namespace platform
