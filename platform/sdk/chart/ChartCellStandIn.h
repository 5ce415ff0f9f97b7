#pragma once

#include <QRectF>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "sdk/IChartCell.h"

namespace platform {

// One cell of the chart fixture or of the chart store. Immutable after loading except for its
// display switch and the rejection of its updates.
class ChartCellStandIn : public IChartCell {
public:
    struct Data {
        QString name;
        QString dataset;
        double south = 0.0, west = 0.0, north = 0.0, east = 0.0;
        double compilationScale = 0.0;
        uint32_t edition = 999;
        uint32_t updateNumber = 0;
        int64_t issueDateMs = 0;
        int64_t updateDateMs = 0;
        int64_t permitExpiryMs = 0;
        int64_t withdrawnMs = 0; // 0: never withdrawn
        int64_t validUntilMs = 0; // 0: no end of validity
        bool official = true;
        bool outOfDate = false;
        int kind = 1;
        QString information;
        std::vector<DatasetUpdateInfo> updates;
    };

    explicit ChartCellStandIn(Data data);

    bool isEqual(const std::shared_ptr<IChartCell>& other) const override;
    bool getName(QString& name) const override;
    bool getDatasetName(QString& name) const override;
    bool getAttribute(int id, QVariant& value) const override;
    bool isOutOfDate(bool& outOfDate) const override;
    int getKind() const override;
    bool isVisible() const override;
    bool getActuality(int& status, int64_t atMs) const override;
    bool getUpdateHistory(int64_t fromMs, int64_t toMs, std::vector<DatasetUpdateInfo>& out) const override;

    const Data& data() const { return m_data; }
    // lon/lat box
    QRectF bounds() const;
    bool covers(double latitude, double longitude) const;
    void setVisible(bool visible) { m_visible = visible; }
    // Rejects the update `number` and every later one: the history marks them rejected and
    // the cell's update number and date fall back to the last kept update. False when the
    // cell has no such update.
    bool rejectFrom(uint32_t number);
    // The first rejected update number; 0 when none is rejected.
    uint32_t rejectedFrom() const;
    // Puts back a rejection the chart store kept (0: none), without checking the history.
    void setRejectedFrom(uint32_t number);
    // The update the cell stands at: its last applied one, or the last kept one after a
    // rejection.
    uint32_t currentUpdateNumber() const;

private:
    // The last kept update of the history, null when every update is rejected or none applied.
    const DatasetUpdateInfo* lastKeptLocked() const;

    const Data m_data;
    mutable std::mutex m_rejectMutex;
    uint32_t m_rejectedFrom = 0;
    std::atomic<bool> m_visible{true};
};

} // namespace platform
