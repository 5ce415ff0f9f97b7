#pragma once

#include "sdk/IDictionaries.h"

namespace platform {

// Names of the S-57 object classes that chart fixtures use: the class's long name as the
// object's name, and "ACRONYM: long name" as its description.
class S57DictionaryStandIn : public IS57Dictionary {
public:
    bool getObjectName(const std::shared_ptr<IChartObject>& object, std::wstring& name) const override;
    std::wstring getObjectDescription(const std::shared_ptr<IChartObject>& object) const override;
};

} // namespace platform
