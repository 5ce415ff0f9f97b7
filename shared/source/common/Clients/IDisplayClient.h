#pragma once

class QString;

namespace velmora::ecs {

// What the console's own buttons ask of the GUI root: to open a widget by its name (the
// power-off dialog), and to apply the current palette's brightness to the display. GUI thread.
class IDisplayClient {
public:
    virtual ~IDisplayClient() = default;
    virtual void showWidget(const QString& widget) = 0;
    virtual void processDisplayBright() = 0;
};

} // namespace velmora::ecs
