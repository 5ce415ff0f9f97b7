#pragma once

class QString;

namespace velmora::ecs {

// What the components ask of the GUI root about the on-screen messages: a message shown for a
// while (the default lifetime when none is given), and a permanent message under a key until
// that key is removed. Any thread.
class IScreenMessagesClient {
public:
    virtual ~IScreenMessagesClient() = default;
    virtual void addMessage(const QString& message, int liveTimeSeconds) = 0;
    virtual void addMessage(const QString& message) = 0;
    virtual void addPermanentMessage(const QString& key, const QString& message) = 0;
    virtual void removePermanentMessage(const QString& key) = 0;
};

} // namespace velmora::ecs
