#include "DictionariesStandIn.h"

namespace platform {

std::shared_ptr<IS57Dictionary> DictionariesStandIn::getS57Dictionary() { return nullptr; }
std::shared_ptr<IVesselDictionary> DictionariesStandIn::getVesselDictionary() { return nullptr; }

} // namespace platform
