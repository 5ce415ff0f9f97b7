#pragma once

#include "sdk/IDictionaries.h"

namespace platform {

class S57DictionaryStandIn;
class VesselDictionaryStandIn;

// The S-57 dictionary of the fixture classes and the vessel dictionary with the AIS texts.
class DictionariesStandIn : public IDictionaries {
public:
    DictionariesStandIn();
    std::shared_ptr<IS57Dictionary> getS57Dictionary() override;
    std::shared_ptr<IVesselDictionary> getVesselDictionary() override;

    std::shared_ptr<VesselDictionaryStandIn> vesselDictionary() const { return m_vessel; }

private:
    const std::shared_ptr<S57DictionaryStandIn> m_s57;
    const std::shared_ptr<VesselDictionaryStandIn> m_vessel;
};

} // namespace platform
