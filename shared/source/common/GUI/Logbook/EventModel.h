#pragma once

#include <QString>
#include <QVariantMap>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "GUI/Logbook/LogbookPageModel.h"
#include "logbook/LogRecords.h"

class IEventMarksLayer;
class QDir;

namespace velmora::ecs::gui {

// The event-marks page: the operational marks of the page's span, their names and
// descriptions edited from the table or the chart, drawn on the chart's event-marks layer on
// demand, and the add job that records a new mark with the own ship's data and, if wanted, a
// screenshot.
//
// The add job runs in steps: the own-ship reads and the checks on the page's add thread, the
// drawing, the chart centring, the 500 ms wait (a single-shot timer) and the screen grab on
// the GUI thread, and the logbook insert on the add thread again. No add-thread step waits
// for the GUI thread, so the destructor can stop and join that thread; the GUI steps are
// queued to this page and die with it. The add thread takes its steps from a queue of its
// own (a std::mutex and condition variable), so every hand-over is one the thread sanitizer
// sees.
class EventModel : public LogbookPageModel<LogRecordOperationalMark> {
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
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantMap visibilityColumns() const { return m_columns; }
    QString screenshotDirectory() const { return m_screenshotDir; }
    void setClock(Clock clock);
    // The wait between centring the chart and the grab; benchmarks measure the job without it.
    void setScreenshotDelay(int ms) { m_screenshotDelayMs = ms; }

    // The add job; the future answers whether the mark was stored.
    std::shared_future<bool> asyncAddMark();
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
    // Queues a step for the add thread, which starts with the first one.
    void onPool(std::function<void()> step);
    void runAddThread();

    QVariantMap m_columns;
    QString m_screenshotDir;
    Clock m_clock;
    int m_screenshotDelayMs = kScreenshotDelayMs;
    std::mutex m_poolMutex;
    std::condition_variable m_poolWake;
    std::deque<std::function<void()>> m_poolSteps;
    bool m_poolStopping = false;
    std::thread m_addThread;
};

} // namespace velmora::ecs::gui
