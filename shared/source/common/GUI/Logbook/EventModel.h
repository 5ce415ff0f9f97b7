#pragma once

#include <QFuture>
#include <QString>
#include <QVariantMap>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "GUI/Logbook/LogbookBaseModel.h"
#include "logbook/LogRecords.h"

class IEventMarksLayer;
class QDir;

namespace velmora::ecs::gui {

// The event-marks page: the operational marks of the page's span, their names and
// descriptions edited from the table or the chart, drawn on the chart's event-marks layer on
// demand, and the add job that records a new mark with the own ship's data and, if wanted, a
// screenshot.
//
// The add job runs in steps: the own-ship reads and the checks on the global thread pool, the
// drawing, the chart centring, the 500 ms wait (a single-shot timer) and the screen grab on
// the GUI thread, and the logbook insert on the pool again. No pool step waits for the GUI
// thread, so the destructor can wait for the pool steps; the GUI steps are queued to this
// page and die with it.
class EventModel : public LogbookBaseModel {
    Q_OBJECT
    Q_PROPERTY(QVariantMap visibilityColumns READ visibilityColumns NOTIFY visibilityColumnsChanged)

public:
    enum Roles {
        nameRole = Qt::UserRole + 1,
        dateTimeRole,
        timeZoneRole,
        latRole,
        lonRole,
        cogRole,
        sogRole,
        hdtRole,
        numberRole,
        wingRotRole,
        circulationRole,
        rotationRole,
        hdopRole,
        depthRole,
        modeIndicatorRole
    };
    static constexpr double kNoValue = 99999.0;
    static constexpr double kKnotsPerMetreSecond = 1.944;
    static constexpr int kMessageSeconds = 15;
    static constexpr int kScreenshotDelayMs = 500;
    using Clock = std::function<qint64()>; // ms since the epoch, UTC

    explicit EventModel(QObject* parent = nullptr);
    ~EventModel() override;

    bool initialize() override { return true; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantMap visibilityColumns() const { return m_columns; }
    QString screenshotDirectory() const { return m_screenshotDir; }
    void setClock(Clock clock);
    // The wait between centring the chart and the grab; benchmarks measure the job without it.
    void setScreenshotDelay(int ms) { m_screenshotDelayMs = ms; }

    // The add job; the future answers whether the mark was stored.
    QFuture<bool> asyncAddMark();
    // Deletes screenshot files older than 90 days; run by the constructor.
    bool deleteMarksOlderThan90Days();

    static QString modeText(char mode);
    static char acceptedMode(int indicator);

public slots:
    void addEventMark();
    bool setMarkName(int row, QString name);
    bool setMarkDescription(int row, QString description);
    bool updateMark(int number, QString name, QString text);
    QString getMarkShortName(int row) const;
    QString getMarkDescription(int row) const;
    QString getScreenshotPath(int row) const;
    void centerByMark(int row);
    void setColumnVisibility(QString column, bool visible);
    void setObjectsVisibility(bool visible) override;

protected:
    void asyncRefresh() override;
    void adoptJobResults() override;

private:
    struct AddJob;

    void asyncShow();
    bool validRow(int row) const;
    bool updateRow(int row, const std::optional<std::string>& name, const std::optional<std::string>& description);
    static IEventMarksLayer* marksLayer();
    static bool addMarkToSdk(const LogRecordOperationalMark& mark);
    static bool updateSdkMark(const LogRecordOperationalMark& mark);
    static int32_t standardOffsetMinutes(qint64 utcMs);
    QString freeScreenshotPath(const QDateTime& utc) const;

    // The add job's steps, in order.
    void addReadOwnShip(std::shared_ptr<AddJob> job);
    void addOnGuiThread(std::shared_ptr<AddJob> job);
    void addGrab(std::shared_ptr<AddJob> job);
    void addInsert(std::shared_ptr<AddJob> job);
    void finish(const std::shared_ptr<AddJob>& job, bool stored);
    // Runs a step on the global pool, counted so that the destructor can wait for it.
    void onPool(std::function<void()> step);

    std::vector<LogRecordOperationalMark> m_rows;
    std::optional<std::vector<LogRecordOperationalMark>> m_fresh;
    QVariantMap m_columns;
    QString m_screenshotDir;
    Clock m_clock;
    int m_screenshotDelayMs = kScreenshotDelayMs;
    std::mutex m_poolMutex;
    std::condition_variable m_poolIdle;
    int m_poolSteps = 0;
};

} // namespace velmora::ecs::gui
