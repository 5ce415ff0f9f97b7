/*
 * Keeps a list of operational marks that can be added to, replaced, or updated by number, and
 * turns those with a position into numbered diamonds and pickable objects. The setters change the
 * list under the mutex and notify after releasing it; drawLocked() and collectLocked() take no
 * lock, so their caller must hold it.
 */
#include "EventMarksLayerStandIn.h"

#include "LayerObjects.h"
#include "sdk/Codes.h"

namespace platform {

EventMarksLayerStandIn::EventMarksLayerStandIn(int id)
    : LayerStandIn(id)
{
}

bool EventMarksLayerStandIn::addMark(const LogRecordOperationalMark& mark)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Numbers are not checked for duplicates: adding a mark with a number already present
        // keeps both.
        m_marks.push_back(mark);
        record("addMark(" + std::to_string(mark.number) + ")");
    }
    notifyChanged();
    return true;
}

bool EventMarksLayerStandIn::setMarks(const std::vector<LogRecordOperationalMark>& marks)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_marks = marks;
        record("setMarks(" + std::to_string(marks.size()) + ")");
    }
    notifyChanged();
    return true;
}

bool EventMarksLayerStandIn::updateMark(const LogRecordOperationalMark& mark)
{
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The loop does not stop at the first match, so all marks that share the number are
        // replaced. An unknown number adds nothing and gives false.
        for (auto& existing : m_marks) {
            if (existing.number == mark.number) {
                existing = mark;
                found = true;
            }
        }
        record("updateMark(" + std::to_string(mark.number) + ")");
    }
    notifyChanged();
    return found;
}

std::vector<LogRecordOperationalMark> EventMarksLayerStandIn::marks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_marks;
}

bool EventMarksLayerStandIn::hasPosition(const LogRecordOperationalMark& mark)
{
    // 99999.0 in either field stands for no position; isValid() also turns down coordinates out of
    // range.
    return mark.lat != 99999.0 && mark.lon != 99999.0 && QGeoCoordinate(mark.lat, mark.lon).isValid();
}

void EventMarksLayerStandIn::drawLocked(GeoPicture& picture) const
{
    for (const auto& mark : m_marks) {
        if (hasPosition(mark)) {
            picture.marks.push_back({QGeoCoordinate(mark.lat, mark.lon), GeoPicture::Shape::Diamond,
                                     GeoPicture::Role::EventMark, 12.0, QString::number(mark.number)});
        }
    }
}

void EventMarksLayerStandIn::collectLocked(const QRectF& rect, std::vector<std::shared_ptr<IChartObject>>& out) const
{
    for (size_t i = 0; i < m_marks.size(); ++i) {
        const auto& mark = m_marks[i];
        // Longitude is the rectangle's x and latitude its y.
        if (!hasPosition(mark) || !rect.contains(mark.lon, mark.lat)) {
            continue;
        }
        std::map<int, QVariant> attributes{{sdk_codes::AttrEventMarkNumber, mark.number}};
        // Name and description are optional: an absent one gets no attribute at all, so a reader
        // can tell it from an empty text.
        if (mark.name) {
            attributes[sdk_codes::AttrObjectName] = QString::fromStdString(*mark.name);
        }
        if (mark.description) {
            attributes[sdk_codes::AttrDescription] = QString::fromStdString(*mark.description);
        }
        // The identity comes from the index in the full list, marks without a position included,
        // so it can pass to another mark when setMarks() replaces the list.
        out.push_back(layerObject(objectIdentity(i), sdk_codes::GroupLogbook, sdk_codes::CodeLogbookEventMark,
                                  std::move(attributes), {QGeoCoordinate(mark.lat, mark.lon)}));
    }
}

} // namespace platform
