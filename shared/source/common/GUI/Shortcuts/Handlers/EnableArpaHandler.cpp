/*
 * Switches the ARPA sensors on or off together from a shortcut, with one priority 0 sensor
 * deciding the direction.
 */
#include "GUI/Shortcuts/Handlers/EnableArpaHandler.h"

#include <QCoreApplication>

#include <vector>
#include "Clients/ISensorsListClient.h"
#include "GUI/GuiBase.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString EnableArpaHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "ARPA on/off");
}

void EnableArpaHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "EnableArpa";
    GuiBase* root = gui();
    ISensorsListClient* list = root != nullptr ? root->sensorsListClient() : nullptr;
    if (list == nullptr) {
        return;
    }
    // A copy: switching a sensor changes the model's list under the walk.
    const std::vector<sensors::SensorConfig> sensorsCopy = list->getSensors();
    // The last ARPA entry with priority 0 wins, since the loop does not stop at a match; with
    // none, nothing is switched.
    int decisive = -1;
    for (size_t i = 0; i < sensorsCopy.size(); ++i) {
        if (sensorsCopy[i].type == sensors::ARPA && sensorsCopy[i].priority == 0) {
            decisive = static_cast<int>(i);
        }
    }
    if (decisive < 0) {
        return;
    }
    const bool switchOff = sensorsCopy[static_cast<size_t>(decisive)].enabled;
    for (size_t i = 0; i < sensorsCopy.size(); ++i) {
        if (sensorsCopy[i].type != sensors::ARPA) {
            continue;
        }
        // Off applies to ARPA sensors of any priority, on just to those with priority 0. With
        // priorities 0 and 1 both enabled, one request disables both and the next enables the
        // first alone.
        if (switchOff) {
            list->setSensorActive(static_cast<int>(i), false);
        } else if (sensorsCopy[i].priority == 0) {
            list->setSensorActive(static_cast<int>(i), true);
        }
    }
}

} // namespace velmora::ecs::gui
