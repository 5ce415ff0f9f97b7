/*
 * Turns the readings the model holds into the intervals, ticks, axis positions, labels and points
 * of the chart item. The model's newMarksRecieved signal runs prepareChartData, which copies the
 * readings and records their time bounds and last level. rulerMoved and dataUpdate answer from
 * that recorded state without asking the model again. The chart item is looked up when first
 * needed, so it need not exist when the controller is built.
 */
#include "GUI/Waterposts/WaterpostController.h"

#include <QDateTime>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cmath>
#include <limits>

#include "GUI/Charts/ChartDrawer.h"
#include "GUI/Waterposts/waterpostsmodel.h"
#include "app/App.h"
#include "utils/TimeSource.h"

namespace velmora::ecs::gui {

const QString WaterpostController::kChartObjectName = QStringLiteral("waterpostChart");

namespace {

constexpr int64_t kHourSeconds = 3600;
constexpr int64_t kDaySeconds = 24 * kHourSeconds;
// The vertical labels: the lowest level and each fifth of the range up to the highest.
constexpr int kVerticalDivisions = 5;

ChartDrawer* findInItems(QQuickItem* item)
{
    if (item == nullptr) {
        return nullptr;
    }
    for (QQuickItem* child : item->childItems()) {
        auto* drawer = qobject_cast<ChartDrawer*>(child);
        if (drawer != nullptr && drawer->objectName() == WaterpostController::kChartObjectName) {
            return drawer;
        }
        if (ChartDrawer* found = findInItems(child)) {
            return found;
        }
    }
    return nullptr;
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

WaterpostController::WaterpostController(WaterpostsModel* model, QObject* parent, utils::TimeSource* time)
    : QObject(parent), m_model(model), m_time(time != nullptr ? time : &utils::TimeSource::system())
{
    if (model != nullptr) {
        connect(model, &WaterpostsModel::newMarksRecieved, this, &WaterpostController::prepareChartData);
    }
}

// Tries the QObject tree first and the visual tree only when that finds nothing. Gives null while
// there is no application, engine or root object, so callers must cope with a missing chart.
ChartDrawer* WaterpostController::findView() const
{
    App* app = App::GetInstance();
    QQmlApplicationEngine* engine = app != nullptr ? app->getEngine() : nullptr;
    if (engine == nullptr || engine->rootObjects().isEmpty()) {
        return nullptr;
    }
    QObject* root = engine->rootObjects().constFirst();
    const auto drawers = root->findChildren<ChartDrawer*>(kChartObjectName);
    if (!drawers.isEmpty()) {
        return drawers.constFirst();
    }
    // Items placed by a loader or a stack are children of their visual parents only.
    if (auto* window = qobject_cast<QQuickWindow*>(root)) {
        return findInItems(window->contentItem());
    }
    return findInItems(qobject_cast<QQuickItem*>(root));
}

QObject* WaterpostController::getView()
{
    if (m_view.isNull()) {
        m_view = findView();
    }
    return m_view.data();
}

void WaterpostController::prepareChartData()
{
    m_marks = m_model != nullptr ? m_model->getMarks() : std::vector<WaterMark>();
    getView();
    ChartDrawer* view = m_view.data();
    if (view == nullptr) {
        return;
    }

    double lowest = 0.0;
    double highest = 10.0;
    ChartSeries series;
    // Without readings the time axis covers the day up to now, in seconds like mark.time, and the
    // levels keep the default 0 to 10.
    if (m_marks.empty()) {
        m_latestTime = m_time->nowMs() / 1000;
        m_earliestTime = m_latestTime - kDaySeconds;
    } else {
        m_earliestTime = std::numeric_limits<int64_t>::max();
        m_latestTime = std::numeric_limits<int64_t>::lowest();
        lowest = std::numeric_limits<double>::max();
        highest = std::numeric_limits<double>::lowest();
        for (const WaterMark& mark : m_marks) {
            m_earliestTime = std::min(m_earliestTime, mark.time);
            m_latestTime = std::max(m_latestTime, mark.time);
            lowest = std::min(lowest, mark.level);
            highest = std::max(highest, mark.level);
        }
        // Points are plotted from a base a tenth of the range below the lowest level: levels 2.0
        // to 4.0 give a base of 1.8 and heights from 0.2 to 2.2.
        const double base = lowest - (highest - lowest) / 10.0;
        const QColor colour = view->chartFillColor();
        series.reserve(m_marks.size());
        for (const WaterMark& mark : m_marks) {
            series.emplace_back(static_cast<double>(mark.time), mark.level - base, true, colour, colour);
        }
    }
    const double range = highest - lowest;

    view->setIntervalX(static_cast<double>(m_earliestTime), static_cast<double>(m_latestTime));
    view->setIntervalY(-0.22 * range, 1.2 * range);
    // The first full hour after the earliest reading, moved on even when that reading falls on the
    // hour: 7200 and 7300 both give 10800.
    const int64_t firstHour = (m_earliestTime / kHourSeconds) * kHourSeconds + kHourSeconds;
    view->setGradationX(static_cast<double>(kHourSeconds), static_cast<double>(firstHour), true);
    // Without readings there is no range to divide: no vertical ticks, labels or grid lines.
    view->setGradationY(m_marks.empty() ? 0.0 : range / kVerticalDivisions, range / 10.0, false);

    QStringList labelsX;
    int64_t verticalAxisX = 0;
    const int64_t span = m_latestTime - m_earliestTime;
    // One label per started hour of the span: readings from 7300 to 14500 span 7200 seconds and
    // give two, for 10800 and 14400.
    for (int64_t k = 0; k * kHourSeconds < span; ++k) {
        const int64_t hour = firstHour + k * kHourSeconds;
        const QString label = QDateTime::fromSecsSinceEpoch(hour).toString(QStringLiteral("HH:mm"));
        // Labels are in local time, so the vertical axis goes to local midnight. The last of
        // several midnights wins; without one it stays at 0.
        if (label == QLatin1String("00:00")) {
            verticalAxisX = hour;
        }
        labelsX << label;
    }
    view->setAxesPosition(0.0, static_cast<double>(verticalAxisX));
    view->setLabelsX(labelsX);

    // The labels are the real levels while the ticks use the shifted heights, so both must be
    // divided alike: for levels 2.0 to 4.0 the label 2.4 belongs to the tick at 0.6.
    QStringList labelsY;
    labelsY << oneDecimal(lowest);
    for (int i = 1; i <= kVerticalDivisions; ++i) {
        labelsY << oneDecimal(lowest + i * range / kVerticalDivisions);
    }
    view->setLabelsY(labelsY);

    ChartSeriesList lists;
    lists.push_back(std::move(series));
    view->setPointList(lists);

    // The last reading in the list counts as the newest, so the order of the model's readings
    // matters here. NaN marks "no reading" for dataUpdate.
    m_currentValue = m_marks.empty() ? std::numeric_limits<double>::quiet_NaN() : m_marks.back().level;
}

QString WaterpostController::rulerMoved(double value)
{
    if (m_marks.empty()) {
        return tr("N/D");
    }
    getView();
    const double width = m_view != nullptr ? m_view->width() : 0.0;
    // The ruler's position becomes a share of the chart's width: 100 on a width of 400 is a
    // quarter of the way through the time span. A missing chart, a zero width or a non-finite
    // position means the earliest time.
    const double fraction = width > 0.0 && std::isfinite(value) ? value / width : 0.0;
    const auto t = static_cast<int64_t>(static_cast<double>(m_earliestTime) +
                                        fraction * static_cast<double>(m_latestTime - m_earliestTime));

    bool haveEarlier = false;
    bool haveLater = false;
    int64_t earlier = 0;
    int64_t later = 0;
    // One pass finds the nearest reading before t and the nearest at or after it, so the list need
    // not be sorted. With readings at 1000 and 1600, t = 1200 picks 1000 and t = 1300, a tie,
    // picks 1600.
    for (const WaterMark& mark : m_marks) {
        if (mark.time < t) {
            if (!haveEarlier || mark.time > earlier) {
                earlier = mark.time;
                haveEarlier = true;
            }
        } else if (!haveLater || mark.time < later) {
            later = mark.time;
            haveLater = true;
        }
    }
    // The later reading wins a tie, and the ruler at or before the first reading.
    const int64_t chosen = haveEarlier && (!haveLater || t - earlier < later - t) ? earlier : later;
    for (const WaterMark& mark : m_marks) {
        if (mark.time == chosen) {
            return oneDecimal(mark.level);
        }
    }
    return tr("N/D");
}

QString WaterpostController::dataUpdate()
{
    if (std::isnan(m_currentValue)) {
        return tr("N/D");
    }
    return oneDecimal(m_currentValue);
}

} // namespace velmora::ecs::gui
