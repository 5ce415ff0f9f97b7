#include "DictionariesStandIn.h"

#include "S57DictionaryStandIn.h"

namespace platform {

DictionariesStandIn::DictionariesStandIn() : m_s57(std::make_shared<S57DictionaryStandIn>()) {}

std::shared_ptr<IS57Dictionary> DictionariesStandIn::getS57Dictionary() { return m_s57; }
std::shared_ptr<IVesselDictionary> DictionariesStandIn::getVesselDictionary() { return nullptr; }

} // namespace platform
