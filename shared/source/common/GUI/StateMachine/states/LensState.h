#pragma once

#include "GUI/StateMachine/states/ViewingState.h"

namespace velmora::ecs::gui {

// The viewing state with the overview's scale put back on leaving.
class LensState : public ViewingState {
    Q_OBJECT
public:
    explicit LensState(QObject* parent = nullptr);

    bool activate() override;
    void deactivate() override;

private:
    double m_savedOverviewScale = 100.0;
    // Only a scale read in this activation is put back: an old or default one would move the overview.
    bool m_scaleSaved = false;
};

} // namespace velmora::ecs::gui
