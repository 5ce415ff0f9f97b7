#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRect>

#include "GUI/Charts/ChartInterface.h"

class ChartAxis;
class ChartGrid;
class QPainter;

// The plot item: series as filled areas with their lines and a marker, two axes with ticks and
// labels, and a grid. Its data come from a bound `IChartModel` or from a filler that writes
// through `ChartInterface`. The whole item is the plot area.
class ChartDrawer : public QQuickPaintedItem, public ChartInterface {
    Q_OBJECT
    Q_PROPERTY(ChartAxis* axisX READ axisX CONSTANT)
    Q_PROPERTY(ChartAxis* axisY READ axisY CONSTANT)
    Q_PROPERTY(ChartGrid* grid READ grid CONSTANT)
    Q_PROPERTY(FillType chartFillType READ chartFillType WRITE setChartFillType NOTIFY chartFillTypeChanged)
    Q_PROPERTY(QColor chartFillColor READ chartFillColor WRITE setChartFillColor NOTIFY chartFillColorChanged)
    Q_PROPERTY(PointType pointType READ pointType WRITE setPointType NOTIFY pointTypeChanged)
    Q_PROPERTY(int pointSize READ pointSize WRITE setPointSize NOTIFY pointSizeChanged)
    Q_PROPERTY(int lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)

public:
    enum FillType {
        NONE = 0,
        HORIZONTAL_AXIS = 1,
        HORIZONTAL_DOWN = 2,
        HORIZONTAL_UP = 3,
        VERTICAL_AXIS = 4,
        VERTICAL_DOWN = 5,
        VERTICAL_UP = 6
    };
    Q_ENUM(FillType)
    enum PointType { POINT = 0, DASH = 1 };
    Q_ENUM(PointType)

    explicit ChartDrawer(QQuickItem* parent = nullptr);
    ~ChartDrawer() override;

    void paint(QPainter* painter) override;
    void redraw() override;

    ChartAxis* axisX() const { return m_axisX; }
    ChartAxis* axisY() const { return m_axisY; }
    ChartGrid* grid() const { return m_grid; }
    FillType chartFillType() const { return m_chartFillType; }
    QColor chartFillColor() const { return m_chartFillColor; }
    PointType pointType() const { return m_pointType; }
    int pointSize() const { return m_pointSize; }
    int lineWidth() const { return m_lineWidth; }
    QFont font() const { return m_font; }
    QObject* model() const { return m_model.data(); }

    void setChartFillType(FillType value);
    void setChartFillColor(const QColor& value);
    void setPointType(PointType value);
    void setPointSize(int value);
    void setLineWidth(int value);
    void setFont(const QFont& value);

    // The tight bounding box of the text in the item's font, at the origin, 3 pixels wider
    // and taller.
    QRect textRect(const QString& text) const;
    // The offset from `min` of the first tick of a gradation through `origin`; `counter` grows
    // by the steps taken. A tick exactly on `min` counts when coming up to it, not when
    // coming down.
    double calculateGridStartNormal(double min, double origin, double step, int& counter) const;

public slots:
    void setModel(QObject* newModel);
    void onDataChanged(bool repaint);
    void onIntervalsChanged(bool repaint);
    void onParamsChanged(bool repaint);
    void onAxesChanged(bool repaint);

signals:
    void chartFillTypeChanged();
    void chartFillColorChanged();
    void pointTypeChanged();
    void pointSizeChanged();
    void lineWidthChanged();
    void fontChanged();
    // At the end of every paint.
    void dataChanged();
    void modelChanged();

private:
    void paintSeries(QPainter* painter, const ChartSeries& series, double axisLineY, double axisLineX);
    void paintHorizontalTicks(QPainter* painter, double axisLineY);
    void paintVerticalAxis(QPainter* painter, double axisLineX);
    double px(double x) const;
    double py(double y) const;

    ChartAxis* m_axisX = nullptr;
    ChartAxis* m_axisY = nullptr;
    ChartGrid* m_grid = nullptr;
    FillType m_chartFillType = NONE;
    QColor m_chartFillColor;
    PointType m_pointType = POINT;
    int m_pointSize = 1;
    int m_lineWidth = 1;
    QFont m_font;
    // The page that bound the model may outlive it (or the other way round) at shutdown.
    QPointer<QObject> m_model;
};
