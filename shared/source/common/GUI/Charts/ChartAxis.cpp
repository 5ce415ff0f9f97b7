#include "GUI/Charts/ChartAxis.h"

ChartAxis::ChartAxis(QObject* parent) : QObject(parent) {}

namespace {
template <class T, class Signal>
void store(ChartAxis* axis, T& field, const T& value, Signal signal)
{
    if (field == value) {
        return;
    }
    field = value;
    emit(axis->*signal)();
}
} // namespace

void ChartAxis::setVisible(bool value) { store(this, m_visible, value, &ChartAxis::visibleChanged); }
void ChartAxis::setName(const QString& value) { store(this, m_name, value, &ChartAxis::nameChanged); }
void ChartAxis::setColor(const QColor& value) { store(this, m_color, value, &ChartAxis::colorChanged); }
void ChartAxis::setWidth(int value) { store(this, m_width, value, &ChartAxis::widthChanged); }
void ChartAxis::setPosition(Position value) { store(this, m_position, value, &ChartAxis::positionChanged); }
void ChartAxis::setLabelsGradation(int value)
{
    store(this, m_labelsGradation, value, &ChartAxis::labelsGradationChanged);
}
void ChartAxis::setLabelsPosition(LabelPosition value)
{
    store(this, m_labelsPosition, value, &ChartAxis::labelsPositionChanged);
}
void ChartAxis::setLabelsColor(const QColor& value)
{
    store(this, m_labelsColor, value, &ChartAxis::labelsColorChanged);
}
void ChartAxis::setLabelOffset(int value) { store(this, m_labelOffset, value, &ChartAxis::labelOffsetChanged); }
