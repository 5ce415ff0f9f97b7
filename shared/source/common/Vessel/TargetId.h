#pragma once

#include <cstdint>
#include <memory>

class ITarget;

namespace velmora::ecs::vessel {

// What a target's 64-bit id says of it. An ordinary AIS target's id is its MMSI; bit 61 marks
// a synthetic target and bit 62 an object of an AIS application-specific message, which wins
// when both are set.
class TargetId {
public:
    enum Kind {
        Unknown = -1,   // no readable id, or a negative one without either mark
        Ais = 0,
        Synthetic = 1,
        Asm = 2
    };

    static constexpr uint64_t kSyntheticBit = uint64_t{1} << 61;
    static constexpr uint64_t kAsmBit = uint64_t{1} << 62;

    static Kind classify(uint64_t id);
    // Unknown for a missing target or one whose id cannot be read.
    static Kind classify(const std::shared_ptr<ITarget>& target);
};

} // namespace velmora::ecs::vessel
