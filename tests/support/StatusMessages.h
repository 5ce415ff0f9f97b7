#pragma once

#include "GUI/Other/MessagesModel.h"

namespace ecs_test {

// Takes away the permanent messages that the status indications show in a new configuration
// (layers off, water level, safety depth and own ship not initialised), for suites that look
// at the messages list of another component alone.
inline void removeStatusIndicationMessages(velmora::ecs::gui::MessagesModel* messages)
{
    if (messages == nullptr) {
        return;
    }
    for (const char* key : {"AISLayer", "ARPALayer", "UserChartLayer", "RadarLayer", "vesselInitialize",
                            "wllInitialize", "safetyInitialize"}) {
        messages->removePermanentMessage(key);
    }
}

} // namespace ecs_test
