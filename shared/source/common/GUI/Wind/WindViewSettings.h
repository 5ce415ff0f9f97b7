/*
 * Keeps the colours, sizes and fonts of a wind display as properties that QML or C++ can set and
 * read. Nothing is computed, checked or drawn here: each setter overwrites its member and each
 * getter returns it, with the small font size alone being cut to a whole number. The properties
 * have no change signal, so a QML binding that reads one isn't evaluated again when it is set
 * later; values should be in place before a view reads them.
 */
#pragma once

#include <QColor>
#include <QObject>

namespace velmora::ecs::gui {

// The look of a wind display, as a holder of plain values.
class WindViewSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(double margin READ margin WRITE setMargin)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor circleBorderColor READ circleBorderColor WRITE setCircleBorderColor)
    Q_PROPERTY(QColor circleInnerColor READ circleInnerColor WRITE setCircleInnerColor)
    Q_PROPERTY(double circleWholeWidth READ circleWholeWidth WRITE setCircleWholeWidth)
    Q_PROPERTY(double circleBorderWidth READ circleBorderWidth WRITE setCircleBorderWidth)
    Q_PROPERTY(double vesselSize READ vesselSize WRITE setVesselSize)
    Q_PROPERTY(double vesselWidth READ vesselWidth WRITE setVesselWidth)
    Q_PROPERTY(QColor vesselBorderColor READ vesselBorderColor WRITE setVesselBorderColor)
    Q_PROPERTY(QColor vesselBackgroundColor READ vesselBackgroundColor WRITE setVesselBackgroundColor)
    Q_PROPERTY(QColor windSectorColor READ windSectorColor WRITE setWindSectorColor)
    Q_PROPERTY(double vesselBorderWidth READ vesselBorderWidth WRITE setVesselBorderWidth)
    Q_PROPERTY(double sectorArc READ sectorArc WRITE setSectorArc)
    Q_PROPERTY(QColor labelFontColor READ labelFontColor WRITE setLabelFontColor)
    Q_PROPERTY(QColor staticBlackFontColor READ staticBlackFontColor WRITE setStaticBlackFontColor)
    Q_PROPERTY(QColor staticGrayFontColor READ staticGrayFontColor WRITE setStaticGrayFontColor)
    Q_PROPERTY(double fontSmallSize READ fontSmallSize WRITE setFontSmallSize)
    Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize)
    Q_PROPERTY(int fontBigSize READ fontBigSize WRITE setFontBigSize)

public:
    // A parent, if given, deletes this object along with itself, as usual for a QObject.
    explicit WindViewSettings(QObject* parent = nullptr) : QObject(parent) {}

    double margin() const { return m_margin; }
    void setMargin(double value) { m_margin = value; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& value) { m_backgroundColor = value; }
    QColor circleBorderColor() const { return m_circleBorderColor; }
    void setCircleBorderColor(const QColor& value) { m_circleBorderColor = value; }
    QColor circleInnerColor() const { return m_circleInnerColor; }
    void setCircleInnerColor(const QColor& value) { m_circleInnerColor = value; }
    // The ring, vessel and sector properties from here on have the same names as those of
    // WindPaintedItem, but setting one here changes no item by itself; the value has to be handed
    // over.
    double circleWholeWidth() const { return m_circleWholeWidth; }
    void setCircleWholeWidth(double value) { m_circleWholeWidth = value; }
    double circleBorderWidth() const { return m_circleBorderWidth; }
    void setCircleBorderWidth(double value) { m_circleBorderWidth = value; }
    double vesselSize() const { return m_vesselSize; }
    void setVesselSize(double value) { m_vesselSize = value; }
    double vesselWidth() const { return m_vesselWidth; }
    void setVesselWidth(double value) { m_vesselWidth = value; }
    QColor vesselBorderColor() const { return m_vesselBorderColor; }
    void setVesselBorderColor(const QColor& value) { m_vesselBorderColor = value; }
    QColor vesselBackgroundColor() const { return m_vesselBackgroundColor; }
    void setVesselBackgroundColor(const QColor& value) { m_vesselBackgroundColor = value; }
    QColor windSectorColor() const { return m_windSectorColor; }
    void setWindSectorColor(const QColor& value) { m_windSectorColor = value; }
    double vesselBorderWidth() const { return m_vesselBorderWidth; }
    void setVesselBorderWidth(double value) { m_vesselBorderWidth = value; }
    double sectorArc() const { return m_sectorArc; }
    void setSectorArc(double value) { m_sectorArc = value; }
    QColor labelFontColor() const { return m_labelFontColor; }
    void setLabelFontColor(const QColor& value) { m_labelFontColor = value; }
    QColor staticBlackFontColor() const { return m_staticBlackFontColor; }
    void setStaticBlackFontColor(const QColor& value) { m_staticBlackFontColor = value; }
    QColor staticGrayFontColor() const { return m_staticGrayFontColor; }
    void setStaticGrayFontColor(const QColor& value) { m_staticGrayFontColor = value; }
    // Whole points only.
    double fontSmallSize() const { return m_fontSmallSize; }
    // The cast cuts towards zero instead of rounding: 9.8 is stored as 9 and read back as 9.0, and
    // 0.9 becomes 0. The value has to fit an int, as the cast is undefined beyond that range.
    void setFontSmallSize(double value) { m_fontSmallSize = static_cast<int>(value); }
    int fontSize() const { return m_fontSize; }
    void setFontSize(int value) { m_fontSize = value; }
    int fontBigSize() const { return m_fontBigSize; }
    void setFontBigSize(int value) { m_fontBigSize = value; }

private:
    // Numbers start at zero, unlike the drawable defaults of WindPaintedItem, so a holder that
    // nobody filled describes no usable look.
    double m_margin = 0.0;
    // A default QColor is invalid: isValid() returns false until a colour is set, which tells an
    // unset colour from a chosen black.
    QColor m_backgroundColor;
    QColor m_circleBorderColor;
    QColor m_circleInnerColor;
    double m_circleWholeWidth = 0.0;
    double m_circleBorderWidth = 0.0;
    // Handed to WindPaintedItem unchanged, 0.0 would make its hull's base height positive and so
    // draw the bow at the bottom; set a size such as 0.8 first.
    double m_vesselSize = 0.0;
    double m_vesselWidth = 0.0;
    QColor m_vesselBorderColor;
    QColor m_vesselBackgroundColor;
    QColor m_windSectorColor;
    double m_vesselBorderWidth = 0.0;
    double m_sectorArc = 0.0;
    QColor m_labelFontColor;
    // Starts out invalid like the other colours; neither this nor the gray one brings the shade in
    // its name, so both need setting.
    QColor m_staticBlackFontColor;
    QColor m_staticGrayFontColor;
    // An int although its property is a double, which is why fractions don't survive a write and a
    // read.
    int m_fontSmallSize = 0;
    int m_fontSize = 0;
    int m_fontBigSize = 0;
};

} // namespace velmora::ecs::gui
