#pragma once

#include <QString>

namespace platform {

// S-57 object-class and attribute codes of the acronyms that chart fixtures use.
class S57Codes {
public:
    // -1 when unknown.
    static int classCode(const QString& acronym);
    static int attributeCode(const QString& acronym);
    // Empty when unknown.
    static QString attributeAcronym(int code);
};

} // namespace platform
