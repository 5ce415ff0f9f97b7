#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

#include "event_dispatch/payloads/Waterposts.h"

class ChartDrawer;

namespace velmora::ecs::utils {
class TimeSource;
} // namespace velmora::ecs::utils

namespace velmora::ecs::gui {

class WaterpostsModel;

// Fills the level chart of the water-level panel (the plot item named "waterpostChart") with the
// selected post's readings, rebuilt whole on every new set, and answers the panel's two value
// texts: the reading under the ruler and the newest one. Lives on the GUI thread.
class WaterpostController : public QObject {
    Q_OBJECT

public:
    static const QString kChartObjectName;

    // `time` (the system's when null) gives "now" for a chart without readings; it must outlive
    // the controller.
    WaterpostController(WaterpostsModel* model, QObject* parent = nullptr, utils::TimeSource* time = nullptr);

    // The chart item, searched for in the main window until found; forgotten when destroyed.
    QObject* getView();

    int64_t earliestTime() const { return m_earliestTime; }
    int64_t latestTime() const { return m_latestTime; }
    double currentValue() const { return m_currentValue; }

public slots:
    void prepareChartData();
    QString rulerMoved(double value);
    QString dataUpdate();

private:
    ChartDrawer* findView() const;

    QPointer<WaterpostsModel> m_model;
    QPointer<ChartDrawer> m_view;
    std::vector<WaterMark> m_marks;
    int64_t m_earliestTime = 0;
    int64_t m_latestTime = 0;
    double m_currentValue = 0.0;
    utils::TimeSource* m_time = nullptr;
};

} // namespace velmora::ecs::gui
