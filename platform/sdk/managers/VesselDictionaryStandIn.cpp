/*
 * Answers lookups of AIS and target attributes from two fixed tables: display texts keyed by
 * attribute code and value, and a name with a unit kind keyed by attribute code alone. The tables
 * are filled during construction and the methods below only search them, so a lookup depends on
 * nothing but its arguments. Enum text lookups also append the requested pair to a log, which can
 * be read back and emptied; the attribute lookups leave no trace there. That log is the only state
 * that changes after construction, and one mutex guards it.
 */
#include "VesselDictionaryStandIn.h"

namespace platform {

namespace {

// Builds the text table on the first call and hands out the same map from then on. The key is the
// attribute code followed by the value, in that order: {52102, 5} leads to "Moored", while 5 under
// 52127 leads to "Light, without sectors". Swapping the two numbers would compile just as well,
// because both are plain ints.
const std::map<std::pair<int, int>, std::wstring>& enumTexts()
{
    // A function-local static is initialised once, even if several threads arrive together, and it
    // exists before the first caller uses it regardless of the order in which other globals are
    // set up. The map sorts its keys, so the order of the rows has no effect; 52144 may stand
    // after 52146. Keys must stay unique, since a repeated pair compiles without complaint and
    // only one of its texts survives. Texts need not be unique: 52111 has the same one for 1 to
    // 19, so a text cannot be turned back into its value.
    static const std::map<std::pair<int, int>, std::wstring> texts{
    {{52102, 0}, L"Under way using engine"},
    {{52102, 1}, L"At anchor"},
    {{52102, 2}, L"Not under command"},
    {{52102, 3}, L"Restricted manoeuvrability"},
    {{52102, 4}, L"Constrained by her draught"},
    {{52102, 5}, L"Moored"},
    {{52102, 6}, L"Aground"},
    {{52102, 7}, L"Engaged in fishing"},
    {{52102, 8}, L"Under way sailing"},
    {{52102, 9}, L"Reserved for future amendment of navigational status for ships carrying DG, HS, or MP, or IMO hazard or pollutant category C, high-speed craft (HSC)"},
    {{52102, 10}, L"Reserved for future amendment of navigational status for ships carrying dangerous goods (DG), harmful substances (HS) or marine pollutants (MP), or IMO hazard or pollutant category A, wing in ground (WIG)"},
    {{52102, 11}, L"Power-driven vessel towing astern"},
    {{52102, 12}, L"Power-driven vessel pushing ahead or towing alongside"},
    {{52102, 13}, L"Reserved for future use"},
    {{52102, 14}, L"AIS-SART (active), MOB-AIS, EPIRB-AIS"},
    {{52102, 15}, L"Undefined (default)"},
    {{52111, 0}, L"Not available (default)"},
    {{52111, 1}, L"Reserved for future use"},
    {{52111, 2}, L"Reserved for future use"},
    {{52111, 3}, L"Reserved for future use"},
    {{52111, 4}, L"Reserved for future use"},
    {{52111, 5}, L"Reserved for future use"},
    {{52111, 6}, L"Reserved for future use"},
    {{52111, 7}, L"Reserved for future use"},
    {{52111, 8}, L"Reserved for future use"},
    {{52111, 9}, L"Reserved for future use"},
    {{52111, 10}, L"Reserved for future use"},
    {{52111, 11}, L"Reserved for future use"},
    {{52111, 12}, L"Reserved for future use"},
    {{52111, 13}, L"Reserved for future use"},
    {{52111, 14}, L"Reserved for future use"},
    {{52111, 15}, L"Reserved for future use"},
    {{52111, 16}, L"Reserved for future use"},
    {{52111, 17}, L"Reserved for future use"},
    {{52111, 18}, L"Reserved for future use"},
    {{52111, 19}, L"Reserved for future use"},
    {{52111, 20}, L"Wing in ground (WIG), all ships of this type"},
    {{52111, 21}, L"Wing in ground (WIG), Hazardous category A"},
    {{52111, 22}, L"Wing in ground (WIG), Hazardous category B"},
    {{52111, 23}, L"Wing in ground (WIG), Hazardous category C"},
    {{52111, 24}, L"Wing in ground (WIG), Hazardous category D"},
    {{52111, 25}, L"Wing in ground (WIG), Reserved for future use"},
    {{52111, 26}, L"Wing in ground (WIG), Reserved for future use"},
    {{52111, 27}, L"Wing in ground (WIG), Reserved for future use"},
    {{52111, 28}, L"Wing in ground (WIG), Reserved for future use"},
    {{52111, 29}, L"Wing in ground (WIG), No additional information"},
    {{52111, 30}, L"Fishing"},
    {{52111, 31}, L"Towing"},
    {{52111, 32}, L"Towing: length exceeds 200m or breadth exceeds 25m"},
    {{52111, 33}, L"Dredging or underwater ops"},
    {{52111, 34}, L"Diving ops"},
    {{52111, 35}, L"Military ops"},
    {{52111, 36}, L"Sailing"},
    {{52111, 37}, L"Pleasure Craft"},
    {{52111, 38}, L"Reserved"},
    {{52111, 39}, L"Reserved"},
    {{52111, 40}, L"High speed craft (HSC), all ships of this type"},
    {{52111, 41}, L"High speed craft (HSC), Hazardous category A"},
    {{52111, 42}, L"High speed craft (HSC), Hazardous category B"},
    {{52111, 43}, L"High speed craft (HSC), Hazardous category C"},
    {{52111, 44}, L"High speed craft (HSC), Hazardous category D"},
    {{52111, 45}, L"High speed craft (HSC), Reserved for future use"},
    {{52111, 46}, L"High speed craft (HSC), Reserved for future use"},
    {{52111, 47}, L"High speed craft (HSC), Reserved for future use"},
    {{52111, 48}, L"High speed craft (HSC), Reserved for future use"},
    {{52111, 49}, L"High speed craft (HSC), No additional information"},
    {{52111, 50}, L"Pilot Vessel"},
    {{52111, 51}, L"Search and Rescue vessel"},
    {{52111, 52}, L"Tug"},
    {{52111, 53}, L"Port Tender"},
    {{52111, 54}, L"Anti-pollution equipment"},
    {{52111, 55}, L"Law Enforcement"},
    {{52111, 56}, L"Spare - Local Vessel"},
    {{52111, 57}, L"Spare - Local Vessel"},
    {{52111, 58}, L"Medical Transport"},
    {{52111, 59}, L"Noncombatant ship according to RR Resolution No. 18"},
    {{52111, 60}, L"Passenger, all ships of this type"},
    {{52111, 61}, L"Passenger, Hazardous category A"},
    {{52111, 62}, L"Passenger, Hazardous category B"},
    {{52111, 63}, L"Passenger, Hazardous category C"},
    {{52111, 64}, L"Passenger, Hazardous category D"},
    {{52111, 65}, L"Passenger, Reserved for future use"},
    {{52111, 66}, L"Passenger, Reserved for future use"},
    {{52111, 67}, L"Passenger, Reserved for future use"},
    {{52111, 68}, L"Passenger, Reserved for future use"},
    {{52111, 69}, L"Passenger, No additional information"},
    {{52111, 70}, L"Cargo, all ships of this type"},
    {{52111, 71}, L"Cargo, Hazardous category A"},
    {{52111, 72}, L"Cargo, Hazardous category B"},
    {{52111, 73}, L"Cargo, Hazardous category C"},
    {{52111, 74}, L"Cargo, Hazardous category D"},
    {{52111, 75}, L"Cargo, Reserved for future use"},
    {{52111, 76}, L"Cargo, Reserved for future use"},
    {{52111, 77}, L"Cargo, Reserved for future use"},
    {{52111, 78}, L"Cargo, Reserved for future use"},
    {{52111, 79}, L"Cargo, No additional information"},
    {{52111, 80}, L"Tanker, all ships of this type"},
    {{52111, 81}, L"Tanker, Hazardous category A"},
    {{52111, 82}, L"Tanker, Hazardous category B"},
    {{52111, 83}, L"Tanker, Hazardous category C"},
    {{52111, 84}, L"Tanker, Hazardous category D"},
    {{52111, 85}, L"Tanker, Reserved for future use"},
    {{52111, 86}, L"Tanker, Reserved for future use"},
    {{52111, 87}, L"Tanker, Reserved for future use"},
    {{52111, 88}, L"Tanker, Reserved for future use"},
    {{52111, 89}, L"Tanker, No additional information"},
    {{52111, 90}, L"Other Type, all ships of this type"},
    {{52111, 91}, L"Other Type, Hazardous category A"},
    {{52111, 92}, L"Other Type, Hazardous category B"},
    {{52111, 93}, L"Other Type, Hazardous category C"},
    {{52111, 94}, L"Other Type, Hazardous category D"},
    {{52111, 95}, L"Other Type, Reserved for future use"},
    {{52111, 96}, L"Other Type, Reserved for future use"},
    {{52111, 97}, L"Other Type, Reserved for future use"},
    {{52111, 98}, L"Other Type, Reserved for future use"},
    {{52111, 99}, L"Other Type, No additional information"},
    {{52127, 0}, L"Default, Type of Aid to Navigation not specified"},
    {{52127, 1}, L"Reference point"},
    {{52127, 2}, L"RACON"},
    {{52127, 3}, L"Fixed structure off shore"},
    {{52127, 4}, L"Spare, Reserved for future use"},
    {{52127, 5}, L"Light, without sectors"},
    {{52127, 6}, L"Light, with sectors"},
    {{52127, 7}, L"Leading Light Front"},
    {{52127, 8}, L"Leading Light Rear"},
    {{52127, 9}, L"Beacon, Cardinal N"},
    {{52127, 10}, L"Beacon, Cardinal E"},
    {{52127, 11}, L"Beacon, Cardinal S"},
    {{52127, 12}, L"Beacon, Cardinal W"},
    {{52127, 13}, L"Beacon, Port hand"},
    {{52127, 14}, L"Beacon, Starboard hand"},
    {{52127, 15}, L"Beacon, Preferred Channel port hand"},
    {{52127, 16}, L"Beacon, Preferred Channel starboard hand"},
    {{52127, 17}, L"Beacon, Isolated danger"},
    {{52127, 18}, L"Beacon, Safe water"},
    {{52127, 19}, L"Beacon, Special mark"},
    {{52127, 20}, L"Cardinal Mark N"},
    {{52127, 21}, L"Cardinal Mark E"},
    {{52127, 22}, L"Cardinal Mark S"},
    {{52127, 23}, L"Cardinal Mark W"},
    {{52127, 24}, L"Port hand Mark"},
    {{52127, 25}, L"Starboard hand Mark"},
    {{52127, 26}, L"Preferred Channel Port hand"},
    {{52127, 27}, L"Preferred Channel Starboard hand"},
    {{52127, 28}, L"Isolated danger"},
    {{52127, 29}, L"Safe Water"},
    {{52127, 30}, L"Special Mark"},
    {{52127, 31}, L"Light Vessel / LANBY / Rigs"},
    {{52132, 0}, L"No RACON installed"},
    {{52132, 1}, L"RACON installed but not monitored"},
    {{52132, 2}, L"RACON operational"},
    {{52132, 3}, L"RACON ERROR"},
    {{52133, 0}, L"No light or no monitoring"},
    {{52133, 1}, L"Light ON"},
    {{52133, 2}, L"Light OFF"},
    {{52133, 3}, L"Light ERROR"},
    {{52134, 0}, L"Good health"},
    {{52134, 1}, L"Alarm"},
    {{52146, 0}, L"North"},
    {{52146, 1}, L"North-east"},
    {{52146, 2}, L"East"},
    {{52146, 3}, L"South-east"},
    {{52146, 4}, L"South"},
    {{52146, 5}, L"South-west"},
    {{52146, 6}, L"West"},
    {{52146, 7}, L"North-west"},
    {{52144, 5}, L"Mobile AtoN, Movement"},
    {{52144, 7}, L"Light, Racon, Health"},
    };
    // The reference stays valid until static objects are destroyed at program exit.
    return texts;
}

} // namespace

// Fills both tables; the body has nothing left to do. Each attribute row holds a name and a unit
// kind, a number passed on to callers unchanged. Rows of the same sort share a kind: the four
// distances to the hull sides, draught and altitude have 3, while distance and CPA have 4. Names,
// statuses and times have -1. Some names occur twice, such as "CPA" for 52047 and 52049, so the
// code and not the name identifies an attribute.
VesselDictionaryStandIn::VesselDictionaryStandIn()
    : m_enums(enumTexts())
    , m_attributes{
    {52002, {L"COG", 0}},
    {52004, {L"HDG", 0}},
    {52006, {L"SOG", 1}},
    {52010, {L"ROT", 2}},
    {52030, {L"Distance to bow", 3}},
    {52031, {L"Distance to stern", 3}},
    {52032, {L"Distance to port", 3}},
    {52033, {L"Distance to starboard", 3}},
    {52035, {L"Draught", 3}},
    {52041, {L"Time of last report", -1}},
    {52043, {L"Name", -1}},
    {52044, {L"Bearing", 0}},
    {52045, {L"Relative bearing", 0}},
    {52046, {L"Distance", 4}},
    {52047, {L"CPA", 4}},
    {52048, {L"TCPA", -1}},
    {52049, {L"CPA", 4}},
    {52050, {L"TCPA", -1}},
    {52060, {L"Lost", -1}},
    {52070, {L"Target number", -1}},
    {52071, {L"Reference target", -1}},
    {52072, {L"Reference value", -1}},
    {52083, {L"Target status", -1}},
    {52100, {L"MMSI", -1}},
    {52101, {L"AIS target type", -1}},
    {52102, {L"Navigational status", -1}},
    {52103, {L"Position accuracy", -1}},
    {52107, {L"RAIM", -1}},
    {52109, {L"IMO number", -1}},
    {52110, {L"Call sign", -1}},
    {52111, {L"Ship and cargo type", -1}},
    {52112, {L"Position fixing device", -1}},
    {52113, {L"ETA month", -1}},
    {52114, {L"ETA day", -1}},
    {52115, {L"ETA hour", -1}},
    {52116, {L"ETA minute", -1}},
    {52117, {L"Destination", -1}},
    {52119, {L"Altitude", 3}},
    {52120, {L"Altitude source", -1}},
    {52127, {L"AtoN type", -1}},
    {52130, {L"Virtual AtoN", -1}},
    {52132, {L"RACON status", -1}},
    {52133, {L"Light status", -1}},
    {52134, {L"Health", -1}},
    {52144, {L"AtoN status page", -1}},
    {52145, {L"Monitored", -1}},
    {52146, {L"Direction", -1}},
    }
{
}

// Logs the request, then searches for the exact pair; there is no range check and no fallback
// text. For (52102, 1) it sets "At anchor" and returns true. For (52111, 100) the table ends at
// 99, so it returns false and the caller's text keeps whatever it held before. A negative value is
// simply another key that isn't found.
bool VesselDictionaryStandIn::getEnumValueText(int attributeCode, int value, std::wstring& text) const
{
    {
        // The inner braces end the lock before the search. Only the log needs it, as no method
        // here modifies the text table, and concurrent searches of an unchanging map don't disturb
        // each other.
        std::lock_guard<std::mutex> lock(m_mutex);
        // Recorded ahead of the search, so requests without a text appear in the log as well.
        // Repeats are kept, in the order in which the calls took the lock, and the log grows with
        // each call until clearQueries empties it.
        m_queries.emplace_back(attributeCode, value);
    }
    const auto it = m_enums.find({attributeCode, value});
    // Gaps inside a code's values end here too: 52144 has texts for 5 and 7 only, so 6 is a miss.
    if (it == m_enums.end()) {
        return false;
    }
    text = it->second;
    return true;
}

// Gives the name and unit kind of an attribute: 52006 yields "SOG" and 1. The return value alone
// tells whether the code is known. A unit kind of -1 is an ordinary result, found for instance
// with 52100, "MMSI", and does not signal a miss.
bool VesselDictionaryStandIn::getAttributeDescription(int attributeCode, std::wstring& description, int& unitKind) const
{
    const auto it = m_attributes.find(attributeCode);
    if (it == m_attributes.end()) {
        // Neither output has been touched at this point, so a caller that ignores the result goes
        // on with its own earlier values.
        return false;
    }
    description = it->second.name;
    unitKind = it->second.unitKind;
    return true;
}

// Searches the same table as getAttributeDescription and delivers the same name, without the unit
// kind. For 52102 the result is "Navigational status", the name of the attribute and not the text
// of one of its values, which comes from getEnumValueText.
bool VesselDictionaryStandIn::getAttributeValueKind(int attributeCode, std::wstring& displayName) const
{
    const auto it = m_attributes.find(attributeCode);
    if (it == m_attributes.end()) {
        return false;
    }
    displayName = it->second.name;
    return true;
}

// Returns a snapshot of the (attribute code, value) pairs requested so far, oldest first, hits and
// misses alike.
std::vector<std::pair<int, int>> VesselDictionaryStandIn::enumQueries() const
{
    // The copy for the caller is made before the guard is released, so another thread's append
    // cannot reallocate the vector halfway through. Later requests don't show up in the copy.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queries;
}

// Starts a new recording; the tables are unaffected. Reading and clearing take the lock
// separately, so a request logged by another thread between enumQueries and this call is dropped
// without having been seen. Let the lookups come to rest first if every request counts.
void VesselDictionaryStandIn::clearQueries()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queries.clear();
}

} // namespace platform
