/*
 * Forwards a script's screenshot request to the stored callback, answering false when that
 * callback is empty.
 */
#include "host/DriverTools.h"

#include <utility>

namespace platform {

DriverTools::DriverTools(Screenshot screenshot, QObject* parent)
    : QObject(parent)
    , m_screenshot(std::move(screenshot))
{
}

bool DriverTools::screenshot(const QString& path) const
{
    return m_screenshot && m_screenshot(path);
}

} // namespace platform
