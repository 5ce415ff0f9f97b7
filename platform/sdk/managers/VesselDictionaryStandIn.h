#pragma once

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "sdk/IDictionaries.h"

namespace platform {

// The vessel dictionary: the ITU-R M.1371 texts of the navigational statuses (52102) and the
// ship and cargo types (52111), the AtoN types (52127) and the AtoN status texts (52132 to
// 52134, 52144, 52146), and the names and unit kinds of the target attributes 52002 to 52449.
// Thread-safe; records the enumerated values it was asked for.
class VesselDictionaryStandIn : public IVesselDictionary {
public:
    VesselDictionaryStandIn();

    bool getEnumValueText(int attributeCode, int value, std::wstring& text) const override;
    bool getAttributeDescription(int attributeCode, std::wstring& description, int& unitKind) const override;
    bool getAttributeValueKind(int attributeCode, std::wstring& displayName) const override;

    // Test control: the (attribute, value) pairs asked of getEnumValueText, in order.
    std::vector<std::pair<int, int>> enumQueries() const;
    void clearQueries();

private:
    struct Attribute {
        std::wstring name;
        int unitKind = -1;
    };
    std::map<std::pair<int, int>, std::wstring> m_enums;
    std::map<int, Attribute> m_attributes;
    mutable std::mutex m_mutex;
    mutable std::vector<std::pair<int, int>> m_queries;
};

} // namespace platform
