#pragma once

#include <QColor>
#include <QQuickPaintedItem>

namespace velmora::ecs::gui {

class GroundCheckWidgetModel;

// The hazard marks of the grounding-check strip: vertical lines over each hazard's sweep,
// taller ones for point hazards; in the alarm colour inside the manoeuvre zone, else in the
// warning colour.
class GroundCheckWidgetPainter : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QColor warningColor READ warningColor WRITE setWarningColor NOTIFY warningColorChanged)
    Q_PROPERTY(QColor alarmColor READ alarmColor WRITE setAlarmColor NOTIFY alarmColorChanged)
    Q_PROPERTY(int pointHazardWidth READ pointHazardWidth WRITE setPointHazardWidth NOTIFY pointHazardWidthChanged)
public:
    // The model of the GUI root.
    explicit GroundCheckWidgetPainter(QQuickItem* parent = nullptr);
    // Another model, for rendering without a GUI root.
    GroundCheckWidgetPainter(GroundCheckWidgetModel* model, QQuickItem* parent);

    void paint(QPainter* painter) override;

    QColor warningColor() const { return m_warningColor; }
    QColor alarmColor() const { return m_alarmColor; }
    int pointHazardWidth() const { return m_pointHazardWidth; }
    void setWarningColor(const QColor& color);
    void setAlarmColor(const QColor& color);
    void setPointHazardWidth(int width);

signals:
    void warningColorChanged();
    void alarmColorChanged();
    void pointHazardWidthChanged();

private:
    GroundCheckWidgetModel* m_model = nullptr;
    QColor m_warningColor = Qt::red;
    QColor m_alarmColor = Qt::red;
    int m_pointHazardWidth = 4;
};

} // namespace velmora::ecs::gui
