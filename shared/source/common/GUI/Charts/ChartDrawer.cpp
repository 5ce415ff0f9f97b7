#include "GUI/Charts/ChartDrawer.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <cmath>

#include "GUI/Charts/ChartAxis.h"
#include "GUI/Charts/ChartGrid.h"
#include "GUI/Charts/IChartModel.h"

namespace {

// More ticks than this on one axis cannot be told apart on any screen; a gradation that fine
// comes from bad data and would only stall the GUI thread.
constexpr double kMaxTicks = 20000.0;

QPen axisPen(const ChartAxis& axis)
{
    return QPen(QBrush(axis.color()), axis.width(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QPen labelPen(const ChartAxis& axis) { return QPen(QBrush(axis.labelsColor()), 1); }

int gradation(int value) { return value < 1 ? 1 : value; }

// The tick offsets from the interval's minimum, first to last, while below the width.
std::vector<double> tickOffsets(double start, double step, double width)
{
    std::vector<double> offsets;
    if (!(step > 0.0) || !(width > 0.0) || !std::isfinite(start) || (width - start) / step > kMaxTicks) {
        return offsets;
    }
    for (double offset = start; offset < width; offset += step) {
        offsets.push_back(offset);
    }
    return offsets;
}

} // namespace

ChartDrawer::ChartDrawer(QQuickItem* parent)
    : QQuickPaintedItem(parent), m_axisX(new ChartAxis(this)), m_axisY(new ChartAxis(this)), m_grid(new ChartGrid(this))
{
    setRenderTarget(QQuickPaintedItem::FramebufferObject);
}

ChartDrawer::~ChartDrawer() = default;

void ChartDrawer::redraw() { update(); }

void ChartDrawer::setChartFillType(FillType value)
{
    if (m_chartFillType != value) {
        m_chartFillType = value;
        emit chartFillTypeChanged();
    }
}

void ChartDrawer::setChartFillColor(const QColor& value)
{
    if (m_chartFillColor != value) {
        m_chartFillColor = value;
        emit chartFillColorChanged();
    }
}

void ChartDrawer::setPointType(PointType value)
{
    if (m_pointType != value) {
        m_pointType = value;
        emit pointTypeChanged();
    }
}

void ChartDrawer::setPointSize(int value)
{
    if (m_pointSize != value) {
        m_pointSize = value;
        emit pointSizeChanged();
    }
}

void ChartDrawer::setLineWidth(int value)
{
    if (m_lineWidth != value) {
        m_lineWidth = value;
        emit lineWidthChanged();
    }
}

void ChartDrawer::setFont(const QFont& value)
{
    if (m_font != value) {
        m_font = value;
        emit fontChanged();
    }
}

void ChartDrawer::setModel(QObject* newModel)
{
    if (newModel == m_model.data()) {
        return;
    }
    m_model = newModel;
    if (auto* chartModel = qobject_cast<IChartModel*>(newModel)) {
        // The slots read whichever model is current; a model bound again is not connected twice.
        const auto type = static_cast<Qt::ConnectionType>(Qt::AutoConnection | Qt::UniqueConnection);
        connect(chartModel, &IChartModel::dataChanged, this, &ChartDrawer::onDataChanged, type);
        connect(chartModel, &IChartModel::paramsChanged, this, &ChartDrawer::onParamsChanged, type);
        connect(chartModel, &IChartModel::intervalsChanged, this, &ChartDrawer::onIntervalsChanged, type);
        connect(chartModel, &IChartModel::axesChanged, this, &ChartDrawer::onAxesChanged, type);
    }
    emit modelChanged();
}

void ChartDrawer::onDataChanged(bool repaint)
{
    auto* chartModel = qobject_cast<IChartModel*>(m_model.data());
    if (chartModel == nullptr) {
        return;
    }
    m_pointLists = chartModel->getPointsLists();
    m_labelsX = chartModel->getLabelsX();
    m_labelsY = chartModel->getLabelsY();
    if (repaint) {
        redraw();
    }
}

void ChartDrawer::onIntervalsChanged(bool repaint)
{
    auto* chartModel = qobject_cast<IChartModel*>(m_model.data());
    if (chartModel == nullptr) {
        return;
    }
    double min = 0.0;
    double max = 0.0;
    chartModel->getIntervalX(min, max);
    setIntervalX(min, max);
    chartModel->getIntervalY(min, max);
    setIntervalY(min, max);
    if (repaint) {
        redraw();
    }
}

void ChartDrawer::onParamsChanged(bool repaint)
{
    auto* chartModel = qobject_cast<IChartModel*>(m_model.data());
    if (chartModel == nullptr) {
        return;
    }
    double step = 0.0;
    double origin = 0.0;
    bool normalStart = true;
    chartModel->getGradationX(step, origin, normalStart);
    setGradationX(step, origin, normalStart);
    chartModel->getGradationY(step, origin, normalStart);
    setGradationY(step, origin, normalStart);
    if (repaint) {
        redraw();
    }
}

void ChartDrawer::onAxesChanged(bool repaint)
{
    auto* chartModel = qobject_cast<IChartModel*>(m_model.data());
    if (chartModel == nullptr) {
        return;
    }
    double horizontalAxisY = 0.0;
    double verticalAxisX = 0.0;
    chartModel->getAxesPosition(horizontalAxisY, verticalAxisX);
    setAxesPosition(horizontalAxisY, verticalAxisX);
    if (repaint) {
        redraw();
    }
}

QRect ChartDrawer::textRect(const QString& text) const
{
    QRect rect = QFontMetrics(m_font).tightBoundingRect(text);
    return QRect(0, 0, rect.width() + 3, rect.height() + 3);
}

double ChartDrawer::calculateGridStartNormal(double min, double origin, double step, int& counter) const
{
    if (origin == min || !(step > 0.0)) {
        return 0.0;
    }
    if (origin < min) {
        // Far below: jump close first, then step as one tick at a time would.
        const double far = std::floor((min - origin) / step) - 1.0;
        if (far > 1000.0) {
            origin += far * step;
            counter += static_cast<int>(far);
        }
        while (origin < min) {
            origin += step;
            ++counter;
        }
        return origin - min;
    }
    const double far = std::floor((origin - min) / step) - 1.0;
    if (far > 1000.0) {
        origin -= far * step;
        counter += static_cast<int>(far);
    }
    while (origin - step > min) {
        origin -= step;
        ++counter;
    }
    ++counter;
    return origin - min;
}

double ChartDrawer::px(double x) const { return width() * (x - m_minX) / (m_maxX - m_minX); }

double ChartDrawer::py(double y) const { return (height() - 1) - height() * (y - m_minY) / (m_maxY - m_minY); }

void ChartDrawer::paint(QPainter* painter)
{
    if (painter == nullptr) {
        return;
    }
    const double w = width();
    const double h = height();
    painter->setFont(m_font);

    double axisLineY = 0.0;
    switch (m_axisX->position()) {
    case ChartAxis::MINIMUM:
        axisLineY = (h - 1) - m_axisX->width() / 2;
        break;
    case ChartAxis::CENTER:
        axisLineY = (h - 1) * 0.5;
        break;
    case ChartAxis::MAXIMUM:
        axisLineY = m_axisX->width() / 2;
        break;
    case ChartAxis::CUSTOM:
        // An empty vertical interval has no scale to place the axis by: it lies on the bottom edge.
        axisLineY = m_maxY > m_minY ? py(m_horizontalAxisY) : (h - 1) - m_axisX->width() / 2;
        break;
    }
    double axisLineX = 0.0;
    switch (m_axisY->position()) {
    case ChartAxis::MINIMUM:
        axisLineX = m_axisY->width() / 2;
        break;
    case ChartAxis::CENTER:
        axisLineX = (w - 1) * 0.5;
        break;
    case ChartAxis::MAXIMUM:
        axisLineX = w - m_axisY->width() / 2;
        break;
    case ChartAxis::CUSTOM:
        // Likewise on the left edge for an empty horizontal interval.
        axisLineX = m_maxX > m_minX ? px(m_verticalAxisX) : m_axisY->width() / 2;
        break;
    }

    // An interval whose maximum is not above its minimum has no pixel scale: no series then.
    if (m_maxX > m_minX && m_maxY > m_minY) {
        for (const ChartSeries& series : m_pointLists) {
            paintSeries(painter, series, axisLineY, axisLineX);
        }
    }
    if (m_axisX->visible()) {
        paintHorizontalTicks(painter, axisLineY);
    }
    if (m_axisY->visible()) {
        paintVerticalAxis(painter, axisLineX);
    }
    if (m_axisX->visible()) {
        painter->setPen(axisPen(*m_axisX));
        painter->drawLine(QPointF(0, axisLineY), QPointF(w - 1, axisLineY));
    }
    emit dataChanged();
}

void ChartDrawer::paintSeries(QPainter* painter, const ChartSeries& series, double axisLineY, double axisLineX)
{
    if (series.empty()) {
        return;
    }
    const double w = width();
    const double h = height();
    QPolygonF polygon;
    polygon.reserve(static_cast<int>(series.size()) + 2);
    QPointF previous(0, 0);
    for (size_t i = 0; i < series.size(); ++i) {
        const ChartPoint& point = series[i];
        QPointF pixel(px(point.x()), py(point.y()));
        if (std::isnan(point.y())) {
            pixel = QPointF(previous.x(), axisLineY);
        }
        if (point.connected()) {
            if (i > 0 && std::isnan(series[i - 1].y())) {
                polygon << QPointF(pixel.x(), axisLineY);
            }
            polygon << pixel;
            if (m_lineWidth > 0 && i > 0) {
                painter->setPen(QPen(QBrush(point.lineColor()), m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
                painter->drawLine(previous, pixel);
            }
        }
        previous = pixel;
    }
    const QPointF first(px(series.front().x()), py(series.front().y()));
    const QPointF last(px(series.back().x()), py(series.back().y()));
    switch (m_chartFillType) {
    case NONE:
        break;
    case HORIZONTAL_AXIS:
        polygon << QPointF(last.x(), axisLineY) << QPointF(first.x(), axisLineY);
        break;
    case HORIZONTAL_DOWN:
        polygon << QPointF(last.x(), h) << QPointF(first.x(), h);
        break;
    case HORIZONTAL_UP:
        polygon << QPointF(last.x(), 0) << QPointF(first.x(), 0);
        break;
    case VERTICAL_AXIS:
        polygon << QPointF(axisLineX, last.y()) << QPointF(axisLineX, first.y());
        break;
    case VERTICAL_DOWN:
        polygon << QPointF(w, last.y()) << QPointF(w, first.y());
        break;
    case VERTICAL_UP:
        polygon << QPointF(0, last.y()) << QPointF(0, first.y());
        break;
    }
    painter->setPen(QPen(QBrush(m_chartFillColor), 1, Qt::SolidLine));
    painter->setBrush(QBrush(m_chartFillColor, Qt::SolidPattern));
    painter->drawPolygon(polygon, Qt::OddEvenFill);
    if (m_pointType == POINT) {
        painter->drawPoint(first);
    } else if (m_pointType == DASH) {
        painter->drawLine(first, QPointF(first.x(), first.y() + 2 * m_pointSize));
    }
    painter->setBrush(Qt::NoBrush);
}

void ChartDrawer::paintHorizontalTicks(QPainter* painter, double axisLineY)
{
    const double dX = m_maxX - m_minX;
    if (!(m_stepX > 0.0)) {
        return;
    }
    const double w = width();
    const double h = height();
    const QPen pen = axisPen(*m_axisX);
    const QPen textPen = labelPen(*m_axisX);
    const QPen gridPen(QBrush(m_grid->color()), m_grid->width(),
                       m_grid->lineType() == ChartGrid::DASHED ? Qt::DashLine : Qt::SolidLine, Qt::SquareCap,
                       Qt::BevelJoin);
    const int every = gradation(m_grid->gradationVer());
    int k = 0;
    const double start =
        m_normalStartX ? calculateGridStartNormal(m_minX, m_originX, m_stepX, k) : m_originX - m_minX;
    k %= every;
    const bool gridLines =
        m_grid->visible() && (m_grid->gridType() == ChartGrid::VERTICAL || m_grid->gridType() == ChartGrid::FULL_GRID);
    const double aw = m_axisX->width();
    int label = 0;
    for (double offset : tickOffsets(start, m_stepX, dX)) {
        const double t = w * offset / dX;
        if (gridLines && k == 0) {
            painter->setPen(gridPen);
            painter->drawLine(QPointF(t, 0), QPointF(t, h - 1));
        }
        k = (k + 1) % every;
        painter->setPen(pen);
        painter->drawLine(QPointF(t, axisLineY - 1.5 * aw), QPointF(t, axisLineY + 1.5 * aw));
        if (label >= m_labelsX.size()) {
            continue;
        }
        const QString& text = m_labelsX.at(label++);
        painter->save();
        const QRect rect = textRect(text);
        const int tw = rect.width();
        const int th = rect.height();
        QPointF anchor(t, axisLineY);
        bool rotate = false;
        switch (m_axisX->labelsPosition()) {
        case ChartAxis::HORIZ_GREATER_SIDE:
            anchor += QPointF(-(tw / 2), -(th + 2 * aw));
            break;
        case ChartAxis::HORIZ_LOWER_SIDE:
            anchor += QPointF(-(tw / 2), 2 * aw);
            break;
        case ChartAxis::VERT_GREATER_SIDE:
            anchor += QPointF(-(th / 2), -2 * aw);
            rotate = true;
            break;
        case ChartAxis::VERT_LOWER_SIDE:
            anchor += QPointF(-(th / 2), tw + 2 * aw);
            rotate = true;
            break;
        }
        painter->translate(anchor);
        if (rotate) {
            painter->rotate(-90);
        }
        painter->fillRect(rect, fillColor());
        painter->setPen(textPen);
        painter->drawText(rect, Qt::AlignCenter, text);
        painter->restore();
    }
}

void ChartDrawer::paintVerticalAxis(QPainter* painter, double axisLineX)
{
    const double dY = m_maxY - m_minY;
    const double w = width();
    const double h = height();
    const QPen pen = axisPen(*m_axisY);
    if (m_stepY > 0.0) {
        const QPen textPen = labelPen(*m_axisY);
        const QPen gridPen(QBrush(m_grid->color()), m_grid->width(),
                           m_grid->lineType() == ChartGrid::DASHED ? Qt::DashLine : Qt::SolidLine, Qt::SquareCap,
                           Qt::BevelJoin);
        const int every = gradation(m_grid->gradationHor());
        int k = 0;
        const double start =
            m_normalStartY ? calculateGridStartNormal(m_minY, m_originY, m_stepY, k) : m_originY - m_minY;
        k %= every;
        const bool gridLines = m_grid->visible() && (m_grid->gridType() == ChartGrid::HORIZONTAL ||
                                                     m_grid->gridType() == ChartGrid::FULL_GRID);
        const double aw = m_axisY->width();
        const int lo = m_axisY->labelOffset();
        const std::vector<double> offsets = tickOffsets(start, m_stepY, dY);
        // From the topmost tick down; the last label goes to the topmost tick.
        int label = m_labelsY.size() - 1;
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) {
            const double t = (h - 1) - h * (*it) / dY;
            if (gridLines && k == 0) {
                painter->setPen(gridPen);
                painter->drawLine(QPointF(0, t), QPointF(w - 1, t));
            }
            k = (k + 1) % every;
            painter->setPen(pen);
            painter->drawLine(QPointF(axisLineX - 1.5 * aw, t), QPointF(axisLineX + 1.5 * aw, t));
            if (label < 0) {
                continue;
            }
            const QString& text = m_labelsY.at(label--);
            painter->save();
            const QRect rect = textRect(text);
            const int tw = rect.width();
            const int th = rect.height();
            QPointF anchor(axisLineX, t);
            bool rotate = false;
            switch (m_axisY->labelsPosition()) {
            case ChartAxis::HORIZ_GREATER_SIDE:
                anchor += QPointF(2 * aw, lo - th);
                break;
            case ChartAxis::HORIZ_LOWER_SIDE:
                anchor += QPointF(-(tw + 2 * aw), -(th + lo));
                break;
            case ChartAxis::VERT_GREATER_SIDE:
                anchor += QPointF(2 * aw, tw + lo);
                rotate = true;
                break;
            case ChartAxis::VERT_LOWER_SIDE:
                anchor += QPointF(-(th + 2 * aw), tw - lo);
                rotate = true;
                break;
            }
            painter->translate(anchor);
            if (rotate) {
                painter->rotate(-90);
            }
            painter->fillRect(rect, Qt::transparent);
            painter->setPen(textPen);
            painter->drawText(rect, Qt::AlignCenter, text);
            painter->restore();
        }
    }
    painter->setPen(pen);
    painter->drawLine(QPointF(axisLineX, 0), QPointF(axisLineX, h - 1));
}
