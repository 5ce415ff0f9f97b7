/*
 * Declares the layer that collects lines of position, fixes and observations for drawing, with
 * counts to read back.
 */
#pragma once

#include "LayerStandIn.h"
#include "sdk/layers/IObservationLayer.h"

namespace platform {

// Layer 13: lines of position, fixes and logbook observations.
class ObservationLayerStandIn : public LayerStandIn<IObservationLayer> {
public:
    explicit ObservationLayerStandIn(int id);

    bool setObservations(const std::vector<Observation>& observations) override;
    bool setLops(const std::vector<LopPoint>& lines) override;
    void addFix(const ObservationPoint& fix) override;
    void removeFix(int64_t index) override;
    // Returns false for an index outside 0 to fixCount() - 1.
    bool getFix(int64_t index, ObservationPoint& out) const override;
    int64_t fixCount() const override;

    size_t observationCount() const;
    size_t lopCount() const;

protected:
    void drawLocked(GeoPicture& picture) const override;

private:
    std::vector<Observation> m_observations;
    std::vector<LopPoint> m_lops;
    // The order matters: a fix is known only by its place here.
    std::vector<ObservationPoint> m_fixes;
};

} // namespace platform
