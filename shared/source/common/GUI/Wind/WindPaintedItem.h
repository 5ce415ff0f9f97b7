/*
 * Offers QML a painted item whose properties carry the wind, the north angle and the look, and
 * announce changes by signal. Writes from QML reach the setter slots, while size changes reach
 * geometryChanged(), which sets the rectangles and the scaled picture that paint() reads. The look
 * members start with drawable values, so ring and ship appear before QML sets anything; the north
 * marks wait for an angle.
 */
#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QRectF>

namespace velmora::ecs::gui {

// The wind rose of the wind page: a ring around the own ship's outline with north marks turned
// by the north angle. The wind arrow is the page's own; its angle and speed are only kept here.
class WindPaintedItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(double windAngle READ windAngle WRITE setWindAngle NOTIFY windAngleChanged)
    Q_PROPERTY(double windSpeed READ windSpeed WRITE setWindSpeed NOTIFY windSpeedChanged)
    Q_PROPERTY(double nordAngle READ nordAngle WRITE setNordAngle NOTIFY nordAngleChanged)
    Q_PROPERTY(QRectF rect READ rect NOTIFY rectChanged)
    Q_PROPERTY(QRectF paintRect READ paintRect NOTIFY rectChanged)
    Q_PROPERTY(bool windAvailable READ windAvailable WRITE setWindAvailable NOTIFY windAvailableChanged)
    Q_PROPERTY(QColor circleBorderColor READ circleBorderColor WRITE setCircleBorderColor NOTIFY circleBorderColorChanged)
    Q_PROPERTY(QColor circleInnerColor READ circleInnerColor WRITE setCircleInnerColor NOTIFY circleInnerColorChanged)
    Q_PROPERTY(double circleWholeWidth READ circleWholeWidth WRITE setCircleWholeWidth NOTIFY circleWholeWidthChanged)
    Q_PROPERTY(double circleBorderWidth READ circleBorderWidth WRITE setCircleBorderWidth NOTIFY circleBorderWidthChanged)
    Q_PROPERTY(double vesselSize READ vesselSize WRITE setVesselSize NOTIFY vesselSizeChanged)
    Q_PROPERTY(double vesselWidth READ vesselWidth WRITE setVesselWidth NOTIFY vesselWidthChanged)
    Q_PROPERTY(QColor vesselBorderColor READ vesselBorderColor WRITE setVesselBorderColor NOTIFY vesselBorderColorChanged)
    Q_PROPERTY(QColor vesselBackgroundColor READ vesselBackgroundColor WRITE setVesselBackgroundColor NOTIFY
                   vesselBackgroundColorChanged)
    Q_PROPERTY(QColor windSectorColor READ windSectorColor WRITE setWindSectorColor NOTIFY windSectorColorChanged)
    Q_PROPERTY(double vesselBorderWidth READ vesselBorderWidth WRITE setVesselBorderWidth NOTIFY vesselBorderWidthChanged)
    Q_PROPERTY(double sectorArc READ sectorArc WRITE setSectorArc NOTIFY sectorArcChanged)

public:
    // The leading ":/" makes this a Qt resource path, so the image has to be built into the
    // program's resources. If it can't be loaded, the north lines are still drawn, just without
    // the picture.
    static constexpr const char* kNorthPicture = ":/common/icons/Weather/nord.png";

    explicit WindPaintedItem(QQuickItem* parent = nullptr);

    static void registerQml();

    double windAngle() const { return m_windAngle; }
    double windSpeed() const { return m_windSpeed; }
    double nordAngle() const { return m_nordAngle; }
    // The square that fits the item, with its origin at 0, 0 whatever the item's own position;
    // paintRect() is the part inside the margin that holds the ring.
    QRectF rect() const { return m_rect; }
    QRectF paintRect() const { return m_paintRect; }
    bool windAvailable() const { return m_windAvailable; }
    QColor circleBorderColor() const { return m_circleBorderColor; }
    QColor circleInnerColor() const { return m_circleInnerColor; }
    double circleWholeWidth() const { return m_circleWholeWidth; }
    double circleBorderWidth() const { return m_circleBorderWidth; }
    double vesselSize() const { return m_vesselSize; }
    double vesselWidth() const { return m_vesselWidth; }
    QColor vesselBorderColor() const { return m_vesselBorderColor; }
    QColor vesselBackgroundColor() const { return m_vesselBackgroundColor; }
    QColor windSectorColor() const { return m_windSectorColor; }
    double vesselBorderWidth() const { return m_vesselBorderWidth; }
    double sectorArc() const { return m_sectorArc; }
    // The north picture as it is drawn at the present size.
    const QImage& northPicture() const { return m_northPicture; }

    // Repaints the whole item with the picture made for the present size.
    Q_INVOKABLE void updateData();
    // Loads and scales the north picture for the present size.
    void remakeNorthPicture();

    // With Qt's threaded render loop this runs on the render thread while the GUI thread waits. It
    // should therefore go on just reading members: no signals, no property changes, no new
    // QObjects.
    void paint(QPainter* painter) override;

public slots:
    void setWindAngle(double angle);
    void setWindSpeed(double speed);
    // Degrees clockwise from the bow to north, so a ship heading 090 has north at 270, to the
    // left. Exactly 361.0 takes the north marks away again.
    void setNordAngle(double angle);
    void setWindAvailable(bool available);
    void setCircleBorderColor(const QColor& color);
    void setCircleInnerColor(const QColor& color);
    // Outer width of the ring, measured inwards from the edge of paintRect. It also enters the
    // hull's size, as m_vesselSize scales what is left of the width after it.
    void setCircleWholeWidth(double width);
    void setCircleBorderWidth(double width);
    void setVesselSize(double size);
    void setVesselWidth(double width);
    void setVesselBorderColor(const QColor& color);
    void setVesselBackgroundColor(const QColor& color);
    void setWindSectorColor(const QColor& color);
    void setVesselBorderWidth(double width);
    void setSectorArc(double arc);

signals:
    void windAngleChanged();
    void windSpeedChanged();
    void nordAngleChanged();
    // Serves both rect and paintRect, which change together. It is sent on every
    // geometryChanged(), even when the item merely moved and both kept their values.
    void rectChanged();
    void windAvailableChanged();
    void circleBorderColorChanged();
    void circleInnerColorChanged();
    void circleWholeWidthChanged();
    void circleBorderWidthChanged();
    void vesselSizeChanged();
    void vesselWidthChanged();
    void vesselBorderColorChanged();
    void vesselBackgroundColorChanged();
    void windSectorColorChanged();
    void vesselBorderWidthChanged();
    void sectorArcChanged();

protected:
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    // 361.0 and 9999.0 equal WindQmlModel's kNoAngle and kNoSpeed, the values for nothing known.
    // Keep m_nordAngle's in step with the exact comparison in paint().
    double m_windAngle = 361.0;
    double m_windSpeed = 9999.0;
    double m_nordAngle = 361.0;
    // Both rectangles are empty until the first geometryChanged().
    QRectF m_rect;
    QRectF m_paintRect;
    bool m_windAvailable = false;
    QColor m_circleBorderColor = Qt::lightGray;
    QColor m_circleInnerColor = Qt::white;
    double m_circleWholeWidth = 8.0;
    double m_circleBorderWidth = 1.5;
    // This share of the width within the ring is taken off at both sides. Above roughly one half
    // the remainder turns negative, and the hull's drawing relies on that to put the bow on top; a
    // small value such as 0.2 turns the ship upside down.
    double m_vesselSize = 0.8;
    double m_vesselWidth = 0.34;
    QColor m_vesselBorderColor = Qt::darkGray;
    QColor m_vesselBackgroundColor = Qt::white;
    QColor m_windSectorColor = Qt::blue;
    double m_vesselBorderWidth = 1.5;
    double m_sectorArc = 11.25;
    // Null until the item has a size, and again whenever that size is too small for a picture.
    QImage m_northPicture;
};

} // namespace velmora::ecs::gui
