/*
 * Sorts a target's id into a kind by testing its mark bits before its sign.
 */
#include "Vessel/TargetId.h"

#include "sdk/ITarget.h"

namespace velmora::ecs::vessel {

TargetId::Kind TargetId::classify(uint64_t id)
{
    if ((id & kAsmBit) != 0) {
        return Asm;
    }
    if ((id & kSyntheticBit) != 0) {
        return Synthetic;
    }
    // Read as signed, an id with bit 63 set is negative and stays Unknown.
    return static_cast<int64_t>(id) >= 0 ? Ais : Unknown;
}

TargetId::Kind TargetId::classify(const std::shared_ptr<ITarget>& target)
{
    uint64_t id = 0;
    if (target == nullptr || !target->getId(id)) {
        return Unknown;
    }
    return classify(id);
}

} // namespace velmora::ecs::vessel
