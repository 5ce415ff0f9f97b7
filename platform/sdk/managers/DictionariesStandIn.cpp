#include "DictionariesStandIn.h"

#include "VesselDictionaryStandIn.h"

namespace platform {

DictionariesStandIn::DictionariesStandIn() : m_vessel(std::make_shared<VesselDictionaryStandIn>()) {}

std::shared_ptr<IS57Dictionary> DictionariesStandIn::getS57Dictionary() { return nullptr; }
std::shared_ptr<IVesselDictionary> DictionariesStandIn::getVesselDictionary() { return m_vessel; }

} // namespace platform
