#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <memory>
#include <thread>
#include <utility>

struct ExportHeader;

namespace velmora::ecs::gui {

// The installation journal: the result lines of the chart-data installations, deletions and
// rejections that the installation centre wrote into the logbook, one row per line, and their
// export to a medium. Loads and exports run on threads of their own, which this model keeps
// and joins when it goes; their rows reach the model on the GUI thread only.
class JournalTable : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool isBusy READ isBusy WRITE setIsBusy NOTIFY isBusyChanged)

public:
    enum Roles { DateRole = Qt::UserRole + 1, ResultRole };

    struct Row {
        uint64_t time = 0; // ms since the epoch
        QString text;
    };
    using Rows = QVector<Row>;

    explicit JournalTable(QObject* parent = nullptr);
    ~JournalTable() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isBusy() const { return m_busy; }
    void setIsBusy(bool busy);

    static bool getExportHeader(ExportHeader& header);
    // The rows of one logbook record's JSON text: its "results" as a string list.
    static QStringList resultLines(const std::string& json);
    // The date text of a row: local date and time and the zone's offset name at that time.
    static QString dateText(uint64_t ms);

public slots:
    // The range in decimal seconds since the epoch; text that is no number counts as 0.
    void refresh(QString from_int, QString to_int);
    void exportInstallResults(QString dir);
    bool isJournalEmpty() const { return m_rows.isEmpty(); }

signals:
    void exportFinished(bool result);
    void loadFinished();
    void isBusyChanged();

private:
    struct Job {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void asyncRefresh(uint64_t fromMs, uint64_t toMs, unsigned generation);
    void asyncExport(const QString& dir, const ExportHeader& header, uint64_t fromMs, uint64_t toMs);
    void startJob(const char* name, std::function<void()> work);
    void jobEnded();
    void reapJobs();
    // GUI thread: takes over the rows a load left for its generation.
    void adoptLoad(unsigned generation);

    Rows m_rows;
    bool m_busy = false;
    int m_running = 0;           // GUI thread: jobs started and not yet answered
    unsigned m_generation = 0;   // GUI thread: the newest load; older loads' rows are dropped
    std::list<std::unique_ptr<Job>> m_jobs;
    // The rows of finished loads by generation, until the GUI thread takes them.
    std::mutex m_loadsMutex;
    std::map<unsigned, Rows> m_loads;
};

} // namespace velmora::ecs::gui
