/*
 * Answers the generic target interface from one record of the handler's table. Queries about the
 * record first lock the weak pointer and return false when it has expired, leaving the output
 * argument untouched. A live record gives its fixed id directly and everything that changes as one
 * copied snapshot.
 */
#include "Sensors/UswTarget.h"

#include <QCoreApplication>

#include "Sensors/UswTargetInfo.h"
#include "Vessel/Targets.h"
#include "app/App.h"
#include "sdk/Codes.h"

namespace codes = ::sdk_codes;

UswTarget::UswTarget(const std::shared_ptr<UswTargetInfo>& info) : m_info(info) {}

// Compares kind and id, not pointers, so two separate wrappers of one record are equal. The kind
// check keeps a target of another kind with the same number from matching.
bool UswTarget::isEqual(std::shared_ptr<ITarget> other) const
{
    const std::shared_ptr<UswTargetInfo> info = m_info.lock();
    uint64_t id = 0;
    return info != nullptr && other != nullptr && other->getId(id) && other->getType() == 2 && id == info->mmsi();
}

bool UswTarget::getId(uint64_t& id) const
{
    const std::shared_ptr<UswTargetInfo> info = m_info.lock();
    if (info == nullptr) {
        return false;
    }
    id = info->mmsi();
    return true;
}

bool UswTarget::getPosition(QGeoCoordinate& p) const
{
    const std::shared_ptr<UswTargetInfo> info = m_info.lock();
    if (info == nullptr) {
        return false;
    }
    p = info->values().position;
    return true;
}

bool UswTarget::getAttributeValue(int code, QVariant& value) const
{
    const std::shared_ptr<UswTargetInfo> info = m_info.lock();
    if (info == nullptr) {
        return false;
    }
    const UswTargetInfo::Values v = info->values();
    switch (code) {
    // Course, speed, bearing and distance that were never set come back as NaN with a true result,
    // so a caller has to test the number too.
    case codes::TargetCog:
        value = v.cog;
        return true;
    case codes::TargetSog:
        value = v.sog;
        return true;
    case codes::TargetLastReportTime:
        value = QVariant::fromValue<qulonglong>(static_cast<qulonglong>(v.time));
        return true;
    case codes::TargetTrueBearing:
        value = v.bearing;
        return true;
    case codes::TargetDistance:
        value = v.distance;
        return true;
    case codes::TargetMmsi:
        value = QVariant::fromValue<qulonglong>(info->mmsi());
        return true;
    case codes::TargetSelected: {
        velmora::ecs::App* app = info->app();
        velmora::ecs::vessel::Targets* targets = app != nullptr ? app->GetTargets() : nullptr;
        if (targets == nullptr) {
            return true;
        }
        value = isEqual(targets->getSelectedTarget());
        return true;
    }
    // A record whose code was never set gives -1, outside the nature codes 0 to 12.
    case codes::TargetDistressNature:
        value = static_cast<int>(v.distressCode);
        return true;
    default:
        return false;
    }
}

QString UswTarget::getSourceName() const
{
    return QCoreApplication::translate("UswTarget", "DSC");
}
