/*
 * Paints the model's hazards as vertical lines rising from the bottom edge, on a horizontal scale
 * that spreads widgetScanAngle() degrees over the item's width with the check course in the
 * middle. paint() reads the list from the model at each frame and keeps no copy of it. The
 * property setters change only the colours or the width of a point mark and then ask for a
 * repaint. Without a model the item stays blank.
 */
#include "GUI/GroundCheck/GroundCheckWidgetPainter.h"

#include <QPainter>
#include <QPen>

#include <cmath>

#include "GUI/GroundCheck/GroundCheckWidgetModel.h"
#include "GUI/GuiBase.h"
#include "app/App.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

GroundCheckWidgetPainter::GroundCheckWidgetPainter(QQuickItem* parent)
    : GroundCheckWidgetPainter(nullptr, parent)
{
    // The delegated constructor has already set the item up with a null model; this body only
    // fills in the model of the GUI root. If there is none, paint() returns at once.
    if (GuiBase* gui = App::GetInstance()->GetGui()) {
        m_model = gui->m_groundCheckWidgetModel;
    }
    if (m_model == nullptr) {
        ECS_LOG(ERROR) << "grounding check widget model is nullptr";
    }
}

GroundCheckWidgetPainter::GroundCheckWidgetPainter(GroundCheckWidgetModel* model, QQuickItem* parent)
    : QQuickPaintedItem(parent), m_model(model)
{
    setFlag(ItemHasContents, true);
    setRenderTarget(QQuickPaintedItem::FramebufferObject);
}

void GroundCheckWidgetPainter::paint(QPainter* painter)
{
    if (m_model == nullptr || painter == nullptr) {
        return;
    }
    painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::HighQualityAntialiasing);
    const QPen warning(QBrush(m_warningColor), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    const QPen alarm(QBrush(m_alarmColor), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // Painted while the GUI thread waits for the frame's synchronisation: the model's list is
    // read in place.
    const std::vector<GroundCheckWidgetModel::Hazard>& hazards = m_model->hazards();
    if (hazards.empty()) {
        return;
    }
    const int w = static_cast<int>(width());
    const int h = static_cast<int>(height());
    const double s = m_model->widgetScanAngle();
    const int x0 = w / 2;
    const int y1 = h - h / 3;
    if (!(s > 0.0)) {
        return;
    }
    QVector<QLine> lines;
    // Warning marks go first and alarm marks second, so that the alarm colour ends up on top where
    // the two overlap.
    for (bool zonePass : {false, true}) {
        const QPen& pen = zonePass ? alarm : warning;
        painter->setPen(pen);
        lines.clear();
        for (const auto& hazard : hazards) {
            if (hazard.inManeurZone != zonePass) {
                continue;
            }
            // With w = 400 and s = 180, a hazard starting at -45 degrees gives -100 + 200 = 100. A
            // sweep of 9 degrees is then 20 columns wide, while a point mark of width 4 is centred
            // by starting at 98.
            const double x = hazard.startAngle * w / s + x0;
            const bool point = hazard.sweep == 0.0;
            int first = 0;
            int n = 0;
            if (point) {
                n = m_pointHazardWidth;
                first = static_cast<int>(std::trunc(x - std::trunc(n / 2)));
            } else {
                first = static_cast<int>(std::trunc(x));
                n = static_cast<int>(std::trunc(hazard.sweep * w / s));
            }
            if (n <= 0) {
                continue;
            }
            // Exactly n columns, shifted one to the left: first = 100 and n = 20 cover 99 to 118.
            // With h = 60 the lines reach up to y = 40, those of a point hazard to y = 30.
            for (int column = first - 1; column <= first + n - 2; ++column) {
                lines.append(QLine(column, h, column, y1));
                if (point) {
                    lines.append(QLine(column, h, column, h / 2));
                }
            }
        }
        // One call per colour. An opaque colour drawn twice on a pixel leaves it as drawn once,
        // so the marks come out as line by line; a translucent one would darken where marks
        // overlap, as they did when drawn one by one, so it keeps that.
        if (pen.color().alpha() == 255) {
            painter->drawLines(lines);
        } else {
            for (const QLine& line : lines) {
                painter->drawLine(line);
            }
        }
    }
}

void GroundCheckWidgetPainter::setWarningColor(const QColor& color)
{
    if (m_warningColor == color) {
        return;
    }
    m_warningColor = color;
    emit warningColorChanged();
    update();
}

void GroundCheckWidgetPainter::setAlarmColor(const QColor& color)
{
    if (m_alarmColor == color) {
        return;
    }
    m_alarmColor = color;
    emit alarmColorChanged();
    update();
}

void GroundCheckWidgetPainter::setPointHazardWidth(int width)
{
    if (m_pointHazardWidth == width) {
        return;
    }
    m_pointHazardWidth = width;
    emit pointHazardWidthChanged();
    update();
}

} // namespace velmora::ecs::gui
