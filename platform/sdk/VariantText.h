#pragma once

#include <QVariant>

#include <string>

namespace platform {

// A short, stable text of a value for call logs: numbers and booleans as Qt prints them,
// coordinates as "lat lon".
std::string variantText(const QVariant& value);

} // namespace platform
