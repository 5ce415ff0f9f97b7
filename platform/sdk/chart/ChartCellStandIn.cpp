/*
 * Answers queries about one chart cell from the data given at construction. What changes the
 * answers is the rejection number: updates from that number on count as rejected, and the update
 * number, update date and history follow from it. Zero means that nothing is rejected. The number
 * has its own mutex, and lastKeptLocked expects its caller to hold it.
 */
#include "ChartCellStandIn.h"

#include <algorithm>

#include "sdk/Codes.h"

namespace platform {

ChartCellStandIn::ChartCellStandIn(Data data)
    : m_data(std::move(data))
{
}

bool ChartCellStandIn::isEqual(const std::shared_ptr<IChartCell>& other) const
{
    // The cast gives null for a null pointer and for another implementation of the interface, so
    // both compare unequal. Edition and update number play no part.
    const auto* cell = dynamic_cast<const ChartCellStandIn*>(other.get());
    return cell && cell->m_data.name == m_data.name && cell->m_data.dataset == m_data.dataset;
}

bool ChartCellStandIn::getName(QString& name) const
{
    name = m_data.name;
    return true;
}

bool ChartCellStandIn::getDatasetName(QString& name) const
{
    name = m_data.dataset;
    return true;
}

// Returns false, leaving value alone, for an unknown id or an attribute that has no data.
bool ChartCellStandIn::getAttribute(int id, QVariant& value) const
{
    using namespace sdk_codes;
    switch (id) {
    case CellEdition:
        value = QVariant::fromValue<uint32_t>(m_data.edition);
        return true;
    case CellUpdateNumber:
        // currentUpdateNumber takes m_rejectMutex itself, so this case must not hold it.
        value = QVariant::fromValue<uint16_t>(static_cast<uint16_t>(currentUpdateNumber()));
        return true;
    case CellUpdateDate: {
        std::lock_guard<std::mutex> lock(m_rejectMutex);
        int64_t date = m_data.updateDateMs;
        // After a rejection the date is that of the newest update still kept. If none is kept it
        // becomes 0, and the cell then has no update date to give.
        if (m_rejectedFrom != 0) {
            const DatasetUpdateInfo* kept = lastKeptLocked();
            date = kept != nullptr ? kept->updateDate : 0;
        }
        if (date == 0) {
            return false;
        }
        value = QVariant::fromValue<qulonglong>(static_cast<qulonglong>(date));
        return true;
    }
    case CellIssueDate:
        // A cell whose catalogue gives no issue date has none to answer.
        if (m_data.issueDateMs == 0) {
            return false;
        }
        value = QVariant::fromValue<qulonglong>(static_cast<qulonglong>(m_data.issueDateMs));
        return true;
    case CellCompilationScale:
        value = m_data.compilationScale;
        return true;
    case CellSouthLatitude:
        value = m_data.south;
        return true;
    case CellWestLongitude:
        value = m_data.west;
        return true;
    case CellNorthLatitude:
        value = m_data.north;
        return true;
    case CellEastLongitude:
        value = m_data.east;
        return true;
    case CellInformation:
        if (m_data.information.isEmpty()) {
            return false;
        }
        value = m_data.information;
        return true;
    case CellOfficial:
        value = m_data.official;
        return true;
    case CellPermitExpiry:
        if (m_data.permitExpiryMs == 0) {
            return false;
        }
        value = QVariant::fromValue<qlonglong>(m_data.permitExpiryMs);
        return true;
    default:
        return false;
    }
}

bool ChartCellStandIn::isOutOfDate(bool& outOfDate) const
{
    outOfDate = m_data.outOfDate;
    return true;
}

int ChartCellStandIn::getKind() const { return m_data.kind; }

bool ChartCellStandIn::isVisible() const { return m_visible; }

bool ChartCellStandIn::getActuality(int& status, int64_t atMs) const
{
    // The order of the tests decides: withdrawal overrides the rest, and a zero withdrawal or
    // validity time means there is none. With issue 100, valid until 200 and withdrawn 300, time
    // 50 gives 0, 200 gives 1, 201 gives 2 and 300 gives 3.
    if (m_data.withdrawnMs != 0 && atMs >= m_data.withdrawnMs) {
        status = 3;
    } else if (atMs < m_data.issueDateMs) {
        status = 0;
    } else if (m_data.outOfDate || (m_data.validUntilMs != 0 && atMs > m_data.validUntilMs)) {
        status = 2;
    } else {
        status = 1;
    }
    return true;
}

bool ChartCellStandIn::getUpdateHistory(int64_t fromMs, int64_t toMs, std::vector<DatasetUpdateInfo>& out) const
{
    out.clear();
    std::lock_guard<std::mutex> lock(m_rejectMutex);
    for (const auto& update : m_data.updates) {
        // Both ends of the period are included.
        if (update.updateDate >= fromMs && update.updateDate <= toMs) {
            out.push_back(update);
            // The flag is set on the copy, so the stored updates stay as they were and a lifted
            // rejection needs no undoing.
            out.back().rejected = m_rejectedFrom != 0 && update.updateNumber >= m_rejectedFrom;
        }
    }
    return true;
}

const DatasetUpdateInfo* ChartCellStandIn::lastKeptLocked() const
{
    const DatasetUpdateInfo* kept = nullptr;
    for (const auto& update : m_data.updates) {
        // Looks for the highest number below the rejection, so the updates need not be sorted. The
        // result points into m_data.updates, or is null if none is kept.
        if ((m_rejectedFrom == 0 || update.updateNumber < m_rejectedFrom) &&
            (kept == nullptr || update.updateNumber > kept->updateNumber)) {
            kept = &update;
        }
    }
    return kept;
}

bool ChartCellStandIn::rejectFrom(uint32_t number)
{
    std::lock_guard<std::mutex> lock(m_rejectMutex);
    const bool known = std::any_of(m_data.updates.begin(), m_data.updates.end(),
                                   [number](const DatasetUpdateInfo& update) { return update.updateNumber == number; });
    // A rejection can only be moved down here. With updates 1, 2 and 3, rejecting from 2 leaves
    // the cell at 1; rejecting from 3 then fails as already covered, while rejecting from 1
    // succeeds and leaves 0.
    if (!known || (m_rejectedFrom != 0 && number >= m_rejectedFrom)) {
        return false;
    }
    m_rejectedFrom = number;
    return true;
}

uint32_t ChartCellStandIn::currentUpdateNumber() const
{
    std::lock_guard<std::mutex> lock(m_rejectMutex);
    if (m_rejectedFrom == 0) {
        return m_data.updateNumber;
    }
    // With every listed update rejected the cell stands where it stood before the first of them.
    const DatasetUpdateInfo* kept = lastKeptLocked();
    // If the list starts at 4 and 4 is rejected, the answer is 3. The subtraction cannot wrap, as
    // m_rejectedFrom is not zero here.
    return kept != nullptr ? kept->updateNumber : m_rejectedFrom - 1;
}

// Sets the number without looking at the updates, unlike rejectFrom, so it can also raise it, or
// lift the rejection with 0.
void ChartCellStandIn::setRejectedFrom(uint32_t number)
{
    std::lock_guard<std::mutex> lock(m_rejectMutex);
    m_rejectedFrom = number;
}

uint32_t ChartCellStandIn::rejectedFrom() const
{
    std::lock_guard<std::mutex> lock(m_rejectMutex);
    return m_rejectedFrom;
}

QRectF ChartCellStandIn::bounds() const
{
    // x is longitude and y latitude, growing northwards, so the rectangle's top() is the southern
    // edge and its height is positive.
    return QRectF(QPointF(m_data.west, m_data.south), QPointF(m_data.east, m_data.north));
}

bool ChartCellStandIn::covers(double latitude, double longitude) const
{
    // The edges belong to the cell, so a point on a shared border is covered by both neighbours.
    return latitude >= m_data.south && latitude <= m_data.north && longitude >= m_data.west
        && longitude <= m_data.east;
}

} // namespace platform
