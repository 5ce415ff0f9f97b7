#pragma once

#include "utils/TimeSource.h"

namespace velmora::ecs::utils {

// The system's clock, as TimeSource::system() gives it.
class SystemTimeSource : public TimeSource {
public:
    qint64 nowMs() const override;
};

} // namespace velmora::ecs::utils
