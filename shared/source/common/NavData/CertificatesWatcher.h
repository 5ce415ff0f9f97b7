#pragma once

#include <QMetaType>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "sdk/ChartDataRecords.h"

namespace velmora::ecs {

class CertificatesWatcherClock;

// Watches the end of validity of the SA certificates the chart engine holds and announces
// those that have expired or will expire within 30 days, 7 days or 24 hours. The 30-day and
// 7-day stages are announced only in set hours of the day, so that the navigator is not told
// every hour. Starts with the first certificate list the chart engine announces.
class CertificatesWatcher : public QObject {
    Q_OBJECT

public:
    enum CertificateStatus : int32_t {
        Expired = 0,
        ExpiresIn30Days = 1,
        ExpiresIn7Days = 2,
        ExpiresIn24Hours = 3,
    };
    Q_ENUM(CertificateStatus)

    explicit CertificatesWatcher(QObject* parent = nullptr);
    // A null clock stands for the system's; the clock must outlive the watcher.
    CertificatesWatcher(CertificatesWatcherClock* clock, QObject* parent);
    ~CertificatesWatcher() override;

    // Reads the certificates again; called for every change the chart engine announces, on
    // the dispatcher's thread.
    void updateCertificates();
    void start();
    // Ends the monitor thread for good and waits for it.
    void stop();

    void checkAllCertificates(bool force);
    void checkCertificate(const SACertificate& cert, int64_t now, bool force);

    static bool shouldNotifyForLess7Days(int64_t now);
    static bool shouldNotifyForMore7Days(int64_t now);
    static int64_t calculateNextCheckTime(int64_t now);
    // The notice due for a certificate at `now`, none when nothing is to be said.
    static std::optional<CertificateStatus> statusOf(const SACertificate& cert, int64_t now, bool force);

    bool isRunning() const { return m_running.load(); }
    // Replaces the clock, also while the watcher runs; null stands for the system's. The clock
    // must outlive its use by the watcher.
    void setClock(CertificatesWatcherClock* clock);
    std::vector<SACertificate> certificates() const;

signals:
    void notification(SACertificate cert, velmora::ecs::CertificatesWatcher::CertificateStatus status);

private:
    void monitorLoop();

    std::atomic<CertificatesWatcherClock*> m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::vector<SACertificate> m_certificates;
    bool m_listChanged = false;
    std::atomic<bool> m_running{false};

    // Guards the thread handle and the stopped state between the dispatcher's thread, which
    // starts the watcher, and the GUI thread, which stops it.
    std::mutex m_threadMutex;
    std::thread m_monitorThread;
    bool m_stopped = false;
};

} // namespace velmora::ecs

Q_DECLARE_METATYPE(SACertificate)
Q_DECLARE_METATYPE(velmora::ecs::CertificatesWatcher::CertificateStatus)
