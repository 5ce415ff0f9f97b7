/*
 * Draws sample series as line strips over a plain background with the Qt Quick scene graph. The
 * setters run on the GUI thread, store their input, mark the picture dirty and request a repaint.
 * updatePaintNode() later turns that state into nodes on the render thread while the GUI thread is
 * held, so the shared fields need no lock. The root node is the background rectangle, and its
 * children correspond by position to the entries of m_samples.
 */
#include "GUI/Radar/RadarOscillogramItem.h"

#include <QMetaObject>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QSGSimpleRectNode>
#include <QtQml>

#include <utility>

namespace velmora::ecs::gui {

RadarOscillogramItem::RadarOscillogramItem(QQuickItem* parent) : QQuickItem(parent)
{
    // Without this flag Qt Quick does not call updatePaintNode() and the item stays blank.
    setFlag(ItemHasContents, true);
}

void RadarOscillogramItem::registerQml()
{
    qmlRegisterType<RadarOscillogramItem>("RadarOscillogram", 1, 0, "RadarOscillogramItem");
}

// Keeps the list as given for the property and a float copy for painting, so the render step need
// not unpack variants. An entry that is not a list becomes an empty line, and a value that is not
// a number becomes 0. There is no comparison with the previous lines: each call repaints and
// signals.
void RadarOscillogramItem::setLines(const QVariantList& lines)
{
    m_lines = lines;
    std::vector<std::vector<float>> samples;
    samples.reserve(static_cast<size_t>(lines.size()));
    for (const QVariant& line : lines) {
        const QVariantList values = line.toList();
        std::vector<float> numbers;
        numbers.reserve(static_cast<size_t>(values.size()));
        for (const QVariant& value : values) {
            numbers.push_back(static_cast<float>(value.toDouble()));
        }
        samples.push_back(std::move(numbers));
    }
    m_samples = std::move(samples);
    m_dirty = true;
    update();
    emit linesChanged();
}

void RadarOscillogramItem::setColours(const QVariantList& colours)
{
    if (colours == m_colourNames) {
        return;
    }
    m_colourNames = colours;
    m_colours.clear();
    for (const QVariant& colour : colours) {
        // A QColor is taken as it is; other values are read as text, such as a colour name or
        // "#rrggbb".
        m_colours.push_back(colour.userType() == QMetaType::QColor ? colour.value<QColor>() : QColor(colour.toString()));
    }
    m_dirty = true;
    update();
    emit coloursChanged();
}

void RadarOscillogramItem::setBackground(const QColor& background)
{
    if (background == m_background) {
        return;
    }
    m_background = background;
    m_dirty = true;
    update();
    emit backgroundChanged();
}

void RadarOscillogramItem::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    // Vertices are in the item's own coordinates, so a move leaves them valid and only a new size
    // calls for a rebuild.
    if (newGeometry.size() != oldGeometry.size()) {
        m_dirty = true;
        update();
    }
}

QColor RadarOscillogramItem::colourOf(int line) const
{
    if (m_colours.empty()) {
        return Qt::green;
    }
    return m_samples.size() > 1 ? m_colours[static_cast<size_t>(line) % m_colours.size()] : m_colours.front();
}

QSGNode* RadarOscillogramItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* ground = static_cast<QSGSimpleRectNode*>(old);
    if (ground == nullptr) {
        ground = new QSGSimpleRectNode;
    }
    if (!m_dirty) {
        return ground;
    }
    m_dirty = false;
    const auto w = static_cast<float>(width());
    const auto h = static_cast<float>(height());
    ground->setRect(boundingRect());
    ground->setColor(m_background);

    // One strip a line, kept from picture to picture while the number of lines stays.
    const int wanted = static_cast<int>(m_samples.size());
    // A node taken out of the tree no longer belongs to its parent, so it has to be deleted here.
    // Its geometry and material go with it through the ownership flags set below.
    while (ground->childCount() > wanted) {
        QSGNode* last = ground->lastChild();
        ground->removeChildNode(last);
        delete last;
    }
    while (ground->childCount() < wanted) {
        auto* strip = new QSGGeometryNode;
        auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawLineStrip);
        geometry->setLineWidth(1);
        strip->setGeometry(geometry);
        strip->setFlag(QSGNode::OwnsGeometry);
        strip->setMaterial(new QSGFlatColorMaterial);
        strip->setFlag(QSGNode::OwnsMaterial);
        ground->appendChildNode(strip);
    }
    int index = 0;
    for (QSGNode* child = ground->firstChild(); child != nullptr; child = child->nextSibling(), ++index) {
        auto* strip = static_cast<QSGGeometryNode*>(child);
        const std::vector<float>& line = m_samples[static_cast<size_t>(index)];
        const int n = static_cast<int>(line.size());
        QSGGeometry* geometry = strip->geometry();
        // A single sample makes no line.
        const int drawn = n > 1 ? n : 0;
        // Reallocating only on a changed count reuses the buffer between pictures; the loop below
        // overwrites every vertex either way.
        if (geometry->vertexCount() != drawn) {
            geometry->allocate(drawn);
        }
        QSGGeometry::Point2D* vertices = geometry->vertexDataAsPoint2D();
        for (int i = 0; i < drawn; ++i) {
            // Samples are w / n apart: four samples across a width of 200 fall at 0, 50, 100 and
            // 150. The y axis points down, so a sample of 0 lies on the bottom edge and kFullScale
            // on the top edge. Values are not clamped, and one beyond that range lands outside the
            // item.
            vertices[i].set(static_cast<float>(i) * w / static_cast<float>(n),
                            h - line[static_cast<size_t>(i)] * h / static_cast<float>(kFullScale));
        }
        auto* material = static_cast<QSGFlatColorMaterial*>(strip->material());
        if (material->color() != colourOf(index)) {
            material->setColor(colourOf(index));
            strip->markDirty(QSGNode::DirtyMaterial);
        }
        // The vertices were changed in place, which the scene graph does not notice unless the
        // node is marked.
        strip->markDirty(QSGNode::DirtyGeometry);
    }
    // Counts rebuilt pictures only, since a call with nothing dirty has already returned.
    ++m_frames;
    // Read on the GUI thread, which waits while this runs on the render thread.
    QMetaObject::invokeMethod(this, "framesChanged", Qt::QueuedConnection);
    return ground;
}

} // namespace velmora::ecs::gui
