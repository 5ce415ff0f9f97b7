#pragma once

#include <QQuickPaintedItem>

class ISDKScene;

namespace velmora::ecs::vessel {
class OwnShip;
}

namespace velmora::ecs::gui {

// The bearing scale of radar mode around the own ship's place on the main scene, at the
// radius of the radar range, and the dashed range rings with their distances. Painted on the
// render thread while the GUI thread waits; the own ship and the scene, once found, are kept
// for the item's life.
class DynamicPainter : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(double range READ range WRITE setRange NOTIFY rangeChanged)
    Q_PROPERTY(bool isRRVisible READ isRRVisible WRITE setIsRRVisible NOTIFY isRRVisibleChanged)
    Q_PROPERTY(double scaleFactor READ scaleFactor WRITE setScaleFactor NOTIFY scaleFactorChanged)

public:
    explicit DynamicPainter(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
    void paintRangeCircle(QPainter* painter, int centreX, int centreY, double radiusPx, double rangeNm);

    double range() const { return m_range; }
    void setRange(double range);
    bool isRRVisible() const { return m_isRRVisible; }
    void setIsRRVisible(bool visible);
    double scaleFactor() const { return m_scaleFactor; }
    void setScaleFactor(double factor);

signals:
    void rangeChanged();
    void isRRVisibleChanged();
    void scaleFactorChanged();

private:
    double m_range = 0.0;
    bool m_isRRVisible = false;
    double m_scaleFactor = 1.0;
    vessel::OwnShip* m_ownShip = nullptr;
    ISDKScene* m_scene = nullptr;
    int m_orientation = 0;
    int m_smallDistanceUnit = 0;
    int m_distanceUnit = 0;
};

} // namespace velmora::ecs::gui
