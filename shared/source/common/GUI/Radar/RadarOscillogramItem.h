#pragma once

#include <QColor>
#include <QQuickItem>
#include <QVariantList>

#include <atomic>
#include <vector>

namespace velmora::ecs::gui {

// The oscillogram's drawing: each line of samples (0 at the bottom, 256 at the top) as a strip
// across the whole width, over a black ground. A line is handed to the scene graph as its
// vertices; a new oscillogram rewrites them and nothing is rasterised on the GUI thread.
class RadarOscillogramItem : public QQuickItem {
    Q_OBJECT
    // The lines drawn: lists of samples; one line is drawn in the first colour, several in
    // the colours in turn.
    Q_PROPERTY(QVariantList lines READ lines WRITE setLines NOTIFY linesChanged)
    Q_PROPERTY(QVariantList colours READ colours WRITE setColours NOTIFY coloursChanged)
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY backgroundChanged)
    // The pictures handed to the scene graph so far.
    Q_PROPERTY(int frames READ frames NOTIFY framesChanged)

public:
    // The sample value at the top edge.
    static constexpr double kFullScale = 256.0;

    explicit RadarOscillogramItem(QQuickItem* parent = nullptr);

    static void registerQml();

    QVariantList lines() const { return m_lines; }
    void setLines(const QVariantList& lines);
    QVariantList colours() const { return m_colourNames; }
    void setColours(const QVariantList& colours);
    QColor background() const { return m_background; }
    void setBackground(const QColor& background);
    int frames() const { return m_frames.load(); }

signals:
    void linesChanged();
    void coloursChanged();
    void backgroundChanged();
    void framesChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QColor colourOf(int line) const;

    QVariantList m_lines;
    // The lines' samples as numbers, read by the render thread while the GUI thread waits.
    std::vector<std::vector<float>> m_samples;
    QVariantList m_colourNames;
    std::vector<QColor> m_colours;
    QColor m_background = Qt::black;
    // The vertices must be written again: new samples, colours or size.
    bool m_dirty = true;
    std::atomic<int> m_frames{0};
};

} // namespace velmora::ecs::gui
