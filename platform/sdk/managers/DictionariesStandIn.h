#pragma once

#include "sdk/IDictionaries.h"

namespace platform {

// No dictionary texts yet: both dictionaries are absent.
class DictionariesStandIn : public IDictionaries {
public:
    std::shared_ptr<IS57Dictionary> getS57Dictionary() override;
    std::shared_ptr<IVesselDictionary> getVesselDictionary() override;
};

} // namespace platform
