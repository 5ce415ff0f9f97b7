/*
 * Translates S-57 acronyms into their numeric codes through two fixed tables, and attribute codes
 * back into acronyms. Classes and attributes are numbered separately, so 75 is LIGHTS in one table
 * and COLOUR in the other, and callers must know which kind they hold.
 */
#include "S57Codes.h"

#include <QHash>

namespace platform {

namespace {

const QHash<QString, int>& classTable()
{
    // Built on the first call and shared by all later ones; C++ makes this initialisation happen
    // once even with several threads.
    static const QHash<QString, int> table = {
        {"ACHARE", 4},   {"BCNCAR", 5},   {"BCNLAT", 7},   {"BCNSPP", 9},   {"BERTHS", 10},  {"BRIDGE", 11},
        {"BUISGL", 12},  {"BUAARE", 13},  {"BOYCAR", 14},  {"BOYISD", 16},  {"BOYLAT", 17},  {"BOYSAW", 18},
        {"BOYSPP", 19},  {"CBLSUB", 22},  {"COALNE", 30},  {"CTRPNT", 33},  {"DAYMAR", 39},  {"DEPARE", 42},
        {"DEPCNT", 43},  {"DISMAR", 44},  {"DRGARE", 46},  {"FAIRWY", 51},  {"HRBARE", 63},  {"LNDARE", 71},
        {"LNDMRK", 74},  {"LIGHTS", 75},  {"NAVLNE", 85},  {"OBSTRN", 86},  {"PILBOP", 91},  {"RADRFL", 101},
        {"RTPBCN", 103}, {"RECTRC", 109}, {"RETRFL", 113}, {"SEAARE", 119}, {"SLCONS", 122}, {"SOUNDG", 129},
        {"TOPMAR", 144}, {"UWTROC", 153}, {"WRECKS", 159}, {"M_QUAL", 308},
        {"CBLOHD", 21},  {"CTNARE", 27},  {"RESARE", 112},
    };
    return table;
}

const QHash<QString, int>& attributeTable()
{
    // Each code must appear once, because attributeAcronym() searches by code and could return
    // either of two acronyms sharing it.
    static const QHash<QString, int> table = {
        {"BOYSHP", 4},  {"CATCAM", 13}, {"CATLAM", 36}, {"CATOBS", 42}, {"CATWRK", 71},  {"CATZOC", 72},
        {"COLOUR", 75}, {"COLPAT", 76}, {"DRVAL1", 87}, {"DRVAL2", 88}, {"EXPSOU", 93},  {"HEIGHT", 95},
        {"INFORM", 102}, {"LITCHR", 107}, {"OBJNAM", 116}, {"ORIENT", 117}, {"QUASOU", 125}, {"SCAMIN", 133},
        {"SECTR1", 136}, {"SECTR2", 137}, {"SIGGRP", 141}, {"SIGPER", 142}, {"VALDCO", 174}, {"VALNMR", 178},
        {"VALSOU", 179}, {"VERCLR", 181}, {"WATLEV", 187}, {"NINFOM", 300},
        {"CATREA", 56},  {"RESTRN", 131},
        {"PICREP", 120}, {"TXTDSC", 158}, {"TS_TSP", 159}, {"NTXTDS", 304},
    };
    return table;
}

} // namespace

// Matching is case-sensitive, and an acronym outside the table gives -1.
int S57Codes::classCode(const QString& acronym) { return classTable().value(acronym, -1); }

int S57Codes::attributeCode(const QString& acronym) { return attributeTable().value(acronym, -1); }

QString S57Codes::attributeAcronym(int code)
{
    // A search by value walks the table entry by entry, unlike the hashed lookups above. An
    // unlisted code gives a null string.
    return attributeTable().key(code);
}

} // namespace platform
