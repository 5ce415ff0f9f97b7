#pragma once

#include <QColor>
#include <QObject>

// The grid of the plot item, as QML sets it.
class ChartGrid : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int gradationHor READ gradationHor WRITE setGradationHor NOTIFY gradationHorChanged)
    Q_PROPERTY(int gradationVer READ gradationVer WRITE setGradationVer NOTIFY gradationVerChanged)
    Q_PROPERTY(GridType gridType READ gridType WRITE setGridType NOTIFY gridTypeChanged)
    Q_PROPERTY(LineType lineType READ lineType WRITE setLineType NOTIFY lineTypeChanged)

public:
    enum GridType { HORIZONTAL = 0, VERTICAL = 1, FULL_GRID = 2 };
    Q_ENUM(GridType)
    enum LineType { SOLID = 0, DASHED = 1 };
    Q_ENUM(LineType)

    explicit ChartGrid(QObject* parent = nullptr);

    bool visible() const { return m_visible; }
    QColor color() const { return m_color; }
    int width() const { return m_width; }
    // Every how many vertical-axis ticks a horizontal line is drawn.
    int gradationHor() const { return m_gradationHor; }
    // Every how many horizontal-axis ticks a vertical line is drawn.
    int gradationVer() const { return m_gradationVer; }
    GridType gridType() const { return m_gridType; }
    LineType lineType() const { return m_lineType; }

public slots:
    void setVisible(bool value);
    void setColor(const QColor& value);
    void setWidth(int value);
    void setGradationHor(int value);
    void setGradationVer(int value);
    void setGridType(GridType value);
    void setLineType(LineType value);

signals:
    void visibleChanged();
    void colorChanged();
    void widthChanged();
    void gradationHorChanged();
    void gradationVerChanged();
    void gridTypeChanged();
    void lineTypeChanged();

private:
    bool m_visible = false;
    QColor m_color = Qt::black;
    int m_width = 1;
    int m_gradationHor = 1;
    int m_gradationVer = 1;
    GridType m_gridType = FULL_GRID;
    LineType m_lineType = SOLID;
};
