#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class ILogBook;
class ISDKScene;

namespace velmora::ecs::gui {

// The base of every logbook page: the time span and sampling interval of the page, the
// objects-visible and busy flags, the page mutex and the refresh protocol.
//
// The span and interval are written by the GUI thread while jobs run, so they are atomic and
// every job takes a snapshot when it starts. A job never touches the rows the views read: it
// fills rows of its own, which the GUI thread takes over inside the model reset that answers
// busyChanged(false). Jobs run on threads the page owns; a page's destructor joins them
// (stopJobs), so no job outlives its page.
class LogbookBaseModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit LogbookBaseModel(QObject* parent = nullptr);
    ~LogbookBaseModel() override;

    virtual bool initialize() = 0;

    // The span and interval a job works on, taken once when the job starts.
    struct Span {
        uint64_t from = 0;
        uint64_t to = 0;
        uint64_t interval = 0;
    };
    Span span() const;

    // Every page's destructor calls this first, and the logbook at shutdown: raises the stop
    // flag for good and joins the jobs.
    void stopJobs();

public slots:
    // from_int and to_int: decimal seconds since the epoch (unparsable: 0); offset: seconds.
    virtual void refresh(QString from_int, QString to_int, int offset);
    virtual void setObjectsVisibility(bool visible);
    virtual QString getFrom() const;
    virtual QString getTo() const;
    virtual quint64 getFromUInt() const;
    virtual quint64 getToUInt() const;
    virtual int getOffset() const;
    virtual bool isObjectsVisible() const;
    virtual bool isBusy() const;

signals:
    void selectRow(int row);
    void visibilityColumnsChanged();
    void busyChanged(bool busy);

protected:
    virtual void asyncRefresh() = 0;
    // Runs inside the model reset that answers busyChanged(false), under the page mutex: the
    // page takes over the rows its jobs filled.
    virtual void adoptJobResults() {}
    // Runs inside the same reset, after the page mutex is released: the page lets go of what
    // adoptJobResults replaced.
    virtual void releaseReplacedResults() {}
    // Makes the views read the rows again; the settings journal has its own signal for it.
    virtual void resetView();

    // Starts `job` on the page's show thread unless a show job is registered.
    void startShowJob(std::function<void()> job);
    bool isShowJobRegistered() const { return m_showRegistered; }
    // Names the calling thread; Linux keeps the first 15 characters.
    static void nameThread(const char* name);
    // The logbook module when present and open; logs and answers null otherwise.
    static std::shared_ptr<ILogBook> openLogbook(const char* closedLine = "Logbook database is not open");
    // The main chart scene's engine scene, or null with the missing link logged.
    static ISDKScene* mainSdkScene();
    // Texts shared by the pages: local date "dd/MM/yyyy", local time "hh:mm:ss" and the
    // record's time-zone offset ("+03:00", "-01:30", "00:00").
    static QString dateText(uint64_t ms);
    static QString timeText(uint64_t ms);
    static QString offsetText(int32_t minutes);
    bool stopping() const { return m_stopping.load(); }

    std::atomic<bool> m_objectsVisible{false};
    std::mutex m_pageMutex;

private:
    void onBusyChanged(bool busy);
    static void join(std::thread& thread);
    // Runs a job on its thread; the job's busyChanged(false) raises `ended` there.
    static void runJob(std::atomic<bool>& ended, const std::function<void()>& job);

    std::atomic<int64_t> m_offset{0};
    std::atomic<uint64_t> m_from{0};
    std::atomic<uint64_t> m_to{0};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_stopping{false};
    // Registrations, GUI thread only: a job is registered from its start until the busy
    // handler has seen that job end.
    bool m_refreshRegistered = false;
    bool m_showRegistered = false;
    // Raised on a job's thread when the job reports its end; lowered when a job starts.
    std::atomic<bool> m_refreshEnded{true};
    std::atomic<bool> m_showEnded{true};
    std::thread m_refreshThread;
    std::thread m_showThread;
};

} // namespace velmora::ecs::gui
