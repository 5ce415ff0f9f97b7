/*
 * Decides which event ids this processor asks for by searching a fixed list from front to back; an
 * id missing from the list yields false.
 */
#include "EventProcessorBase/EventProcessorEcs.h"

#include <algorithm>
#include <array>

namespace velmora::ecs {

bool EventProcessorEcs::isEventAcceptable(int id) const
{
    // Ids 10, 16, 18, 38, 41, 42, 61, 65, 66 and 69 are routed but not asked for.
    static const std::array<int, 29> accepted{6,  7,  8,  9,  11, 12, 13, 14, 17, 19, 20, 22, 23, 24, 36,
                                              37, 39, 46, 47, 52, 53, 55, 56, 57, 59, 60, 70, 73, 75};
    return std::find(accepted.begin(), accepted.end(), id) != accepted.end();
}

} // namespace velmora::ecs
