/*
 * Holds a list of water-level posts and draws a named square for each one with a valid position. A
 * new list replaces the old one under the mutex, and the listener is told after the lock is
 * released.
 */
#include "WaterpostsLayerStandIn.h"

namespace platform {

WaterpostsLayerStandIn::WaterpostsLayerStandIn(int id)
    : LayerStandIn(id)
{
}

void WaterpostsLayerStandIn::setPosts(const std::vector<WaterPost>& posts)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posts = posts;
        record("setPosts(" + std::to_string(posts.size()) + ")");
    }
    notifyChanged();
}

std::vector<WaterPost> WaterpostsLayerStandIn::posts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_posts;
}

void WaterpostsLayerStandIn::drawLocked(GeoPicture& picture) const
{
    for (const auto& post : m_posts) {
        const QGeoCoordinate c(post.latitude, post.longitude);
        // A post with bad coordinates is skipped here but still returned by posts().
        if (c.isValid()) {
            picture.marks.push_back({c, GeoPicture::Shape::Square, GeoPicture::Role::Waterpost, 10.0,
                                     QString::fromStdWString(post.name)});
        }
    }
}

} // namespace platform
