#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// One axis of the plot item, as QML sets it.
class ChartAxis : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(int width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(Position position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(int labelsGradation READ labelsGradation WRITE setLabelsGradation NOTIFY labelsGradationChanged)
    Q_PROPERTY(LabelPosition labelsPosition READ labelsPosition WRITE setLabelsPosition NOTIFY labelsPositionChanged)
    Q_PROPERTY(QColor labelsColor READ labelsColor WRITE setLabelsColor NOTIFY labelsColorChanged)
    Q_PROPERTY(int labelOffset READ labelOffset WRITE setLabelOffset NOTIFY labelOffsetChanged)

public:
    enum Position { MINIMUM = 0, CENTER = 1, MAXIMUM = 2, CUSTOM = 3 };
    Q_ENUM(Position)
    enum LabelPosition { HORIZ_GREATER_SIDE = 0, HORIZ_LOWER_SIDE = 1, VERT_GREATER_SIDE = 2, VERT_LOWER_SIDE = 3 };
    Q_ENUM(LabelPosition)

    explicit ChartAxis(QObject* parent = nullptr);

    bool visible() const { return m_visible; }
    QString name() const { return m_name; }
    QColor color() const { return m_color; }
    int width() const { return m_width; }
    Position position() const { return m_position; }
    int labelsGradation() const { return m_labelsGradation; }
    LabelPosition labelsPosition() const { return m_labelsPosition; }
    QColor labelsColor() const { return m_labelsColor; }
    int labelOffset() const { return m_labelOffset; }

public slots:
    void setVisible(bool value);
    void setName(const QString& value);
    void setColor(const QColor& value);
    void setWidth(int value);
    void setPosition(Position value);
    void setLabelsGradation(int value);
    void setLabelsPosition(LabelPosition value);
    void setLabelsColor(const QColor& value);
    void setLabelOffset(int value);

signals:
    void visibleChanged();
    void nameChanged();
    void colorChanged();
    void widthChanged();
    void positionChanged();
    void labelsGradationChanged();
    void labelsPositionChanged();
    void labelsColorChanged();
    void labelOffsetChanged();

private:
    // Both pages set every property; these starting values draw a plain visible axis.
    bool m_visible = true;
    QString m_name;
    QColor m_color = Qt::black;
    int m_width = 1;
    Position m_position = CENTER;
    int m_labelsGradation = 1;
    LabelPosition m_labelsPosition = HORIZ_LOWER_SIDE;
    QColor m_labelsColor = Qt::black;
    int m_labelOffset = 0;
};
