/*
 * Looks up an S-57 object's class code in a fixed table and turns the entry into display text.
 * Both public methods go through textOf, so a null object, an object without a class code and a
 * class outside the table all end in the same refusal. The table is built once and not changed
 * afterwards, and no other state is kept.
 */
#include "S57DictionaryStandIn.h"

#include <QHash>
#include <QString>

#include "../chart/ChartObjectStandIn.h"

namespace platform {

namespace {

struct ClassText {
    const char* acronym;
    const char* name;
};

// The IHO S-57 catalogue's texts of the classes the fixtures hold.
const QHash<int, ClassText>& classTexts()
{
    // A function-local static is built on the first lookup, and only once even when several
    // threads ask together. A class code that is not listed gets no text at all rather than a
    // placeholder.
    static const QHash<int, ClassText> table = {
        {4, {"ACHARE", "Anchorage area"}},
        {5, {"BCNCAR", "Beacon, cardinal"}},
        {7, {"BCNLAT", "Beacon, lateral"}},
        {9, {"BCNSPP", "Beacon, special purpose/general"}},
        {10, {"BERTHS", "Berth"}},
        {11, {"BRIDGE", "Bridge"}},
        {14, {"BOYCAR", "Buoy, cardinal"}},
        {16, {"BOYISD", "Buoy, isolated danger"}},
        {17, {"BOYLAT", "Buoy, lateral"}},
        {18, {"BOYSAW", "Buoy, safe water"}},
        {19, {"BOYSPP", "Buoy, special purpose/general"}},
        {21, {"CBLOHD", "Cable, overhead"}},
        {22, {"CBLSUB", "Cable, submarine"}},
        {27, {"CTNARE", "Caution area"}},
        {30, {"COALNE", "Coastline"}},
        {42, {"DEPARE", "Depth area"}},
        {43, {"DEPCNT", "Depth contour"}},
        {51, {"FAIRWY", "Fairway"}},
        {63, {"HRBARE", "Harbour area (administrative)"}},
        {71, {"LNDARE", "Land area"}},
        {74, {"LNDMRK", "Landmark"}},
        {75, {"LIGHTS", "Light"}},
        {86, {"OBSTRN", "Obstruction"}},
        {91, {"PILBOP", "Pilot boarding place"}},
        {112, {"RESARE", "Restricted area"}},
        {122, {"SLCONS", "Shoreline Construction"}},
        {129, {"SOUNDG", "Sounding"}},
        {153, {"UWTROC", "Underwater rock / awash rock"}},
        {159, {"WRECKS", "Wreck"}},
        {308, {"M_QUAL", "Quality of data"}},
    };
    return table;
}

// Writes text only on success. Class code 42, for instance, gives DEPARE with "Depth area".
bool textOf(const std::shared_ptr<IChartObject>& object, ClassText& text)
{
    int classCode = -1;
    if (!object || !object->getClassCode(classCode)) {
        return false;
    }
    const auto it = classTexts().find(classCode);
    if (it == classTexts().end()) {
        return false;
    }
    text = *it;
    return true;
}

} // namespace

// When the answer is false, name keeps the value the caller had in it.
bool S57DictionaryStandIn::getObjectName(const std::shared_ptr<IChartObject>& object, std::wstring& name) const
{
    ClassText text{};
    if (!textOf(object, text)) {
        return false;
    }
    name = QString::fromLatin1(text.name).toStdWString();
    return true;
}

// There is no success flag here: an empty string is the answer for an object that textOf refuses.
// A wreck, class code 159, gives "WRECKS: Wreck".
std::wstring S57DictionaryStandIn::getObjectDescription(const std::shared_ptr<IChartObject>& object) const
{
    ClassText text{};
    if (!textOf(object, text)) {
        return {};
    }
    return (QString::fromLatin1(text.acronym) + QStringLiteral(": ") + QString::fromLatin1(text.name)).toStdWString();
}

} // namespace platform
