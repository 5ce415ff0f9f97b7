#pragma once

#include <QString>

namespace platform {

// The RTZ route exchange versions the routes database reads and writes. 1.0 (IEC 61174:2015)
// is what every receiver reads; 1.2 is what the database keeps and what RTZP packages hold.
enum class RtzVersion { V1_0, V1_1, V1_2 };

inline QString rtzNamespace(RtzVersion version)
{
    switch (version) {
    case RtzVersion::V1_0:
        return QStringLiteral("http://www.cirm.org/RTZ/1/0");
    case RtzVersion::V1_1:
        return QStringLiteral("http://www.cirm.org/RTZ/1/1");
    case RtzVersion::V1_2:
        break;
    }
    return QStringLiteral("http://www.cirm.org/RTZ/1/2");
}

inline QString rtzVersionText(RtzVersion version)
{
    switch (version) {
    case RtzVersion::V1_0:
        return QStringLiteral("1.0");
    case RtzVersion::V1_1:
        return QStringLiteral("1.1");
    case RtzVersion::V1_2:
        break;
    }
    return QStringLiteral("1.2");
}

} // namespace platform
