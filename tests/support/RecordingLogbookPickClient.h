#pragma once

#include <vector>

#include "Clients/ILogbookPickClient.h"

namespace ecs_test {

// Stands in for the logbook models: records what the chart's object pick asks them.
class RecordingLogbookPickClient : public velmora::ecs::ILogbookPickClient {
public:
    bool widgetVisible() const override { return visible; }
    void highlightAlert(unsigned row) override { alerts.push_back(row); }
    void highlightTrackPoint(unsigned index) override { trackPoints.push_back(index); }

    bool visible = true;
    std::vector<unsigned> alerts;
    std::vector<unsigned> trackPoints;
};

} // namespace ecs_test
