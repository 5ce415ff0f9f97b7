#pragma once

#include "sdk/IDictionaries.h"

namespace platform {

class S57DictionaryStandIn;

// The S-57 dictionary of the fixture classes; no vessel dictionary yet.
class DictionariesStandIn : public IDictionaries {
public:
    DictionariesStandIn();
    std::shared_ptr<IS57Dictionary> getS57Dictionary() override;
    std::shared_ptr<IVesselDictionary> getVesselDictionary() override;

private:
    const std::shared_ptr<S57DictionaryStandIn> m_s57;
};

} // namespace platform
