#pragma once

#include <atomic>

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
    // Test control: false makes getS57Dictionary answer none.
    void setS57DictionaryAvailable(bool available) { m_s57Available = available; }

private:
    const std::shared_ptr<S57DictionaryStandIn> m_s57;
    const std::shared_ptr<VesselDictionaryStandIn> m_vessel;
    std::atomic<bool> m_s57Available{true};
};

} // namespace platform
