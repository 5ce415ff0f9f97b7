/*
 * Creates both dictionaries once and hands the same shared instances to every caller.
 */
#include "DictionariesStandIn.h"

#include "S57DictionaryStandIn.h"
#include "VesselDictionaryStandIn.h"

namespace platform {

DictionariesStandIn::DictionariesStandIn()
    : m_s57(std::make_shared<S57DictionaryStandIn>())
    , m_vessel(std::make_shared<VesselDictionaryStandIn>())
{
}

std::shared_ptr<IS57Dictionary> DictionariesStandIn::getS57Dictionary()
{
    // The flag is read on each call, so switching it off does not affect a pointer handed out
    // before.
    return m_s57Available ? std::shared_ptr<IS57Dictionary>(m_s57) : nullptr;
}
std::shared_ptr<IVesselDictionary> DictionariesStandIn::getVesselDictionary() { return m_vessel; }

} // namespace platform
