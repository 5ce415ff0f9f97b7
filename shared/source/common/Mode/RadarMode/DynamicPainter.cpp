/*
 * Paints a bearing scale around the own ship, with dotted range rings inside it. Each paint takes
 * the ship's position and heading, converts the position to item pixels through the chart scene,
 * and scales the range by that scene's pixels per nautical mile. Own ship and scene are looked up
 * on the first paint that needs them and then kept. Orientation and units are copies of the
 * settings, refreshed by their change signal.
 */
#include "Mode/RadarMode/DynamicPainter.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "Clients/IChartScenesClient.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

using settings::EcsSettings;

constexpr int kGeoToItemPixel = 5;
constexpr double kRadPerDeg = M_PI / 180.0;

// Compares relative to the smaller magnitude, to about twelve digits: 6 and 6.001 give 1e9 > 6 and
// differ, while a gap of 1e-13 gives 0.1 and does not. Against zero, practically any other value
// differs. A NaN compares false, so the setters ignore it.
bool differs(double a, double b)
{
    return std::fabs(a - b) * 1e12 > std::min(std::fabs(a), std::fabs(b));
}

} // namespace

DynamicPainter::DynamicPainter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setFlag(ItemHasContents, true);
    setRenderTarget(FramebufferObject);
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    EcsSettings* ecs = root != nullptr ? root->ecsSettings() : nullptr;
    if (ecs == nullptr) {
        return;
    }
    m_orientation = ecs->getSetting(EcsSettings::CHART_ORIENTATION).toInt();
    m_smallDistanceUnit = ecs->getSetting(EcsSettings::UNITS_SMALL_DISTANCE).toInt();
    m_distanceUnit = ecs->getSetting(EcsSettings::UNITS_DISTANCE).toInt();
    connect(ecs, &EcsSettings::settingChanged, this, [this](EcsSettings::E_EcsSettings key, const QVariant& value) {
        if (key == EcsSettings::CHART_ORIENTATION) {
            m_orientation = value.toInt();
        } else if (key == EcsSettings::UNITS_SMALL_DISTANCE) {
            m_smallDistanceUnit = value.toInt();
        } else if (key == EcsSettings::UNITS_DISTANCE) {
            m_distanceUnit = value.toInt();
        }
    });
}

void DynamicPainter::setRange(double range)
{
    if (!differs(m_range, range)) {
        return;
    }
    m_range = range;
    emit rangeChanged();
    update();
}

void DynamicPainter::setIsRRVisible(bool visible)
{
    if (m_isRRVisible == visible) {
        return;
    }
    m_isRRVisible = visible;
    emit isRRVisibleChanged();
}

void DynamicPainter::setScaleFactor(double factor)
{
    if (!differs(m_scaleFactor, factor)) {
        return;
    }
    m_scaleFactor = factor;
    emit scaleFactorChanged();
}

void DynamicPainter::paint(QPainter* painter)
{
    if (painter == nullptr) {
        return;
    }
    painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::HighQualityAntialiasing);
    if (m_ownShip == nullptr) {
        App* app = App::GetInstance();
        m_ownShip = app != nullptr ? app->GetOwnShip() : nullptr;
        if (m_ownShip == nullptr) {
            ECS_LOG(ERROR) << "ownship is nullptr";
            return;
        }
        // Runs once, because the pointer is kept; from then on each position change requests a
        // repaint.
        connect(m_ownShip, &vessel::OwnShip::positionChanged, this, [this] { update(); });
    }
    const double heading = m_ownShip->hdg();
    // Without a heading nothing is drawn, even when the orientation would not use it.
    if (std::isnan(heading)) {
        return;
    }
    // The pointer is stored as soon as it is found; after a failed lookup the next paint tries
    // again.
    if (m_scene == nullptr) {
        App* app = App::GetInstance();
        IChartScenesClient* gui = app != nullptr ? app->chartScenesClient() : nullptr;
        if (gui == nullptr) {
            ECS_LOG(ERROR) << "gui is nullptr";
            return;
        }
        IScene* scene = gui->getScene(QStringLiteral("main"), 0);
        if (scene == nullptr) {
            ECS_LOG(ERROR) << "scene is nullptr";
            return;
        }
        m_scene = scene->getSDKScene();
        if (m_scene == nullptr) {
            ECS_LOG(ERROR) << "sdk scene is nullptr";
            return;
        }
    }

    painter->setPen(QPen(Qt::white, 1, Qt::SolidLine));
    painter->setBrush(Qt::NoBrush);
    QFont font = painter->font();
    font.setPixelSize(16);
    painter->setFont(font);
    QPen ringPen(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);

    // Orientation 0 keeps bearing 0 at the top; any other value turns the scale so that the
    // heading is there.
    const double rotation = m_orientation != 0 ? heading : 0.0;
    const QGeoCoordinate position = m_ownShip->position();
    QPointF centre;
    // The point is passed as x = longitude, y = latitude.
    if (!m_scene->convertCoordinate(kGeoToItemPixel, QPointF(position.longitude(), position.latitude()), centre)) {
        return;
    }
    double pixelsPerNm = 0.0;
    if (!m_scene->getOneNmInPixels(pixelsPerNm)) {
        return;
    }
    const int cx = static_cast<int>(centre.x());
    const int cy = static_cast<int>(centre.y());
    const double radius = m_range * pixelsPerNm;

    for (int i = 0; i < 360; ++i) {
        // Screen angles start at the right and y grows downwards, so 90 is subtracted to put
        // bearing 0 at the top. With a rotation of 90, mark 90 gives -90 degrees, whose cosine is
        // 0 and sine -1: the top.
        const double a = ecsUtils::normalizeAngle(i - 90.0 - rotation) * kRadPerDeg;
        // Tick length before scaling: mark 30 gets 20, mark 35 gets 15 and mark 37 gets 10.
        const int k = i % 10 == 0 ? 20 : (i % 5 == 0 ? 15 : 10);
        const double outer = radius + static_cast<int>(k * m_scaleFactor);
        if (i % 10 == 0) {
            // At 40 the label's centre lies beyond the longest tick of 20. The offsets of 20 and
            // 10 are half the 40 by 20 box, which centres it on that point.
            const double label = radius + static_cast<int>(40 * m_scaleFactor);
            const QRect box(static_cast<int>(cx + label * std::cos(a) - 20), static_cast<int>(cy + label * std::sin(a) - 10),
                            40, 20);
            painter->drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, QString::number(i));
        }
        painter->drawLine(QPointF(cx + radius * std::cos(a), cy + radius * std::sin(a)),
                          QPointF(cx + outer * std::cos(a), cy + outer * std::sin(a)));
    }

    if (m_isRRVisible) {
        ringPen.setWidth(1);
        // Dash lengths count in pen widths, so with the width of 1 set above this is a one-pixel
        // dot and a 15-pixel gap.
        ringPen.setDashPattern({1, 15});
        painter->setPen(ringPen);
        for (int j = 1; j <= 5; ++j) {
            const double ring = radius * j / 5.0;
            // The fifth ring would fall on the scale's own circle and ends the loop, so a range of
            // 6 NM gives rings at 1.2, 2.4, 3.6 and 4.8. A radius of zero draws none.
            if (radius - ring < 0.1) {
                break;
            }
            paintRangeCircle(painter, cx, cy, ring, m_range * j / 5.0);
        }
    }
}

void DynamicPainter::paintRangeCircle(QPainter* painter, int centreX, int centreY, double radiusPx, double rangeNm)
{
    double value = rangeNm;
    QString unit;
    // The unit follows the ring's own distance, not the whole range. With a range of 3 NM the
    // first ring, 0.6 NM, reads 1111.20 m or 6.00 cbl, while the second, 1.2 NM, is in km or NM.
    if (rangeNm <= 1.0) {
        if (m_smallDistanceUnit != 0) {
            value = rangeNm * 1852.0;
            unit = tr("m");
        } else {
            value = rangeNm * 10.0;
            unit = tr("cbl");
        }
    } else if (m_distanceUnit != 0) {
        value = ecsUtils::convertNmToKm(rangeNm);
        unit = tr("km");
    } else {
        unit = tr("NM");
    }
    const QString text = QString::number(value, 'f', 2) + QLatin1Char(' ') + unit;
    painter->drawEllipse(QRectF(centreX - radiusPx, centreY - radiusPx, 2 * radiusPx, 2 * radiusPx));
    // 0.7 approximates the sine and cosine of 45 degrees, so the text starts just outside the ring
    // at its upper right.
    painter->drawText(QPoint(static_cast<int>(centreX + 0.7 * radiusPx + 3 * m_scaleFactor),
                             static_cast<int>(centreY - 0.7 * radiusPx - 3 * m_scaleFactor)),
                      text);
}

} // namespace velmora::ecs::gui
