#pragma once

#include <QVariant>

#include "sdk/ITarget.h"

namespace managers_test {

// A target's attribute, or an invalid value when the target or the attribute is missing.
inline QVariant attribute(const ITargetSP& target, int code)
{
    QVariant v;
    return target && target->getAttributeValue(code, v) ? v : QVariant();
}

} // namespace managers_test
