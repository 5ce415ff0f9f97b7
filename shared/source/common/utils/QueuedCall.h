#pragma once

#include <functional>

class QObject;

namespace velmora::ecs::utils {

// Posts a call to the receiver's thread, dropped should the receiver be gone before its turn.
// What the posting thread prepared for the call (its captures and what they point to) reaches
// the receiving thread through a mutex of our own: Qt's event queue hands it over under Qt's own
// lock, which the thread sanitizer does not see.
class QueuedCall {
public:
    static void post(QObject* receiver, std::function<void()> call);
};

} // namespace velmora::ecs::utils
