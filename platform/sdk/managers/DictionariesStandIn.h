#pragma once

#include "sdk/IDictionaries.h"

namespace platform {

class VesselDictionaryStandIn;

// The S-57 dictionary is absent; the vessel dictionary has the AIS texts.
class DictionariesStandIn : public IDictionaries {
public:
    DictionariesStandIn();
    std::shared_ptr<IS57Dictionary> getS57Dictionary() override;
    std::shared_ptr<IVesselDictionary> getVesselDictionary() override;

    std::shared_ptr<VesselDictionaryStandIn> vesselDictionary() const { return m_vessel; }

private:
    const std::shared_ptr<VesselDictionaryStandIn> m_vessel;
};

} // namespace platform
