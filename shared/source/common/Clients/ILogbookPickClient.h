#pragma once

namespace velmora::ecs {

// What the chart's object pick asks of the logbook models: whether the logbook window is
// shown, and the row of an alarm mark or a track point to highlight. GUI thread.
class ILogbookPickClient {
public:
    virtual ~ILogbookPickClient() = default;
    virtual bool widgetVisible() const = 0;
    virtual void highlightAlert(unsigned row) = 0;
    virtual void highlightTrackPoint(unsigned index) = 0;
};

} // namespace velmora::ecs
