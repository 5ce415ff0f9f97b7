#pragma once

#include <QList>
#include <QObject>
#include <QPrinterInfo>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "GUI/Routes/RoutePrintUnits.h"
#include "Voyage/WaypointSchedule.h"
#include "routes/RouteRecords.h"
#include "utils/PoolTasks.h"

class QPrinter;
class QThread;

namespace velmora::ecs::utils {
class TimeSource;
}

namespace velmora::ecs::gui {

// Days, hours and minutes of a number of seconds: 90061 gives "1d 1h 1m"; a negative value
// "__d __h __m".
QString secondsToString(int secs);
// The waypoint's name, or "WP " and its number from 1 when it has none.
QString waypointName(const Waypoint& waypoint, int index);
// Titles and cells of the route details table, in the current units; the titles are empty
// without settings.
QStringList routeColumns();
QStringList routeColumns(const RoutePrintUnits& units);
QStringList routeInfo(const Route& route);
QStringList routeInfo(const Route& route, const RoutePrintUnits& units);

// Prints the route being edited or the list of stored routes on a system printer, or saves
// it as a PDF file on a removable medium. The documents are HTML, built on the global pool
// from copies taken on the GUI thread; the texts of routes, waypoints and event marks, which
// may come from other consoles' files, are escaped so that the preview shows them as text.
// Printing lays the document out on a thread of its own, which the model waits for before
// it goes.
//
// GUI thread only.
class RoutePrintModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString document READ getDocument NOTIFY documentChanged)
    Q_PROPERTY(int prevMode READ getPrevMode WRITE setPrevMode NOTIFY prevModeChanged)
    Q_PROPERTY(int mediaIndex READ getMediaIndex WRITE setMediaIndex NOTIFY mediaIndexChanged)
    Q_PROPERTY(bool isPrinting READ getIsPrinting WRITE setIsPrinting NOTIFY isPrintingChanged)

public:
    static constexpr int kColumns = 14;
    using ColumnInclude = std::array<bool, kColumns>;

    // What a route document shows besides the route itself.
    struct RouteDocumentOptions {
        RoutePrintUnits units;
        ColumnInclude columnInclude{};
        bool isOnlyNamed = false;
    };

    explicit RoutePrintModel(QObject* parent = nullptr, utils::TimeSource* time = nullptr);
    ~RoutePrintModel() override;

    QString getDocument() const;
    int getPrevMode() const { return prevMode; }
    int getMediaIndex() const { return mediaIndex; }
    bool getIsPrinting() const { return isPrinting; }
    int getOrientation() const { return orientation; }
    QString getFileBaseName() const { return fileBaseName; }

    // Starts the route document of this route and its schedule, as the editor's route is
    // started; for callers that hold the route themselves.
    void prepareRouteDocument(const Route& route, const std::vector<WaypointSchedule>& schedule);

    // The documents themselves, for any thread.
    static QString routeDocument(const Route& route, const std::vector<WaypointSchedule>& schedule,
                                 const RouteDocumentOptions& options);
    static QString routeListDocument(const std::vector<Route>& routes, const RoutePrintUnits& units);
    static QStringList routeColumnList(const RoutePrintUnits& units);
    // A4 with the console's margins, in the given orientation (0 portrait, 1 landscape).
    static void setUpPage(QPrinter& printer, int orientation);
    // Lays the HTML out on the printable area of the printer's page and prints it; false when
    // the printer reports an error.
    static bool printHtml(const QString& html, QPrinter& printer);

public slots:
    bool initialize();
    void updatePrinterLists();
    QStringList getPrinterList() const { return printerNames; }
    void onPrinterChanged(int index) { printerIndex = index; }
    QStringList getRouteColumnList() const;
    bool getColumnInclude(int index) const;
    void setColumnInclude(int index, bool flag);
    bool getIsOnlyNamed() const { return isOnlyNamed; }
    void setIsOnlyNamed(bool flag) { isOnlyNamed = flag; }
    bool getIsRoutePrint() const { return isRoutePrint; }
    void prepareRouteToPrint();
    void prepareRouteListToPrint();
    void onPrintClicked();
    void cleanup();

    void setPrevMode(int mode);
    void setMediaIndex(int index);
    void setIsPrinting(bool printing);

signals:
    void documentChanged();
    void prevModeChanged();
    void mediaIndexChanged();
    void isPrintingChanged();
    void showInfo(QString info);
    void printerListChanged();

private:
    void setDocument(const QString& html);
    // The first name not yet taken among the path itself and the path with "_2", "_3" ...
    static QString freePath(const QString& path);
    void startPrint(std::unique_ptr<QPrinter> printer, bool pdf, QString partPath, QString target);
    void onPrintFinished(uint64_t job, bool pdf, bool printed);

    mutable std::mutex documentMutex;
    std::atomic<int64_t> requestId{0};
    int printerIndex = 0;
    QList<QPrinterInfo> printers;
    QString fileBaseName;
    QStringList printerNames;
    int orientation = 0;
    bool isRoutePrint = false;
    ColumnInclude columnInclude;
    bool isOnlyNamed = false;
    QString document;
    int prevMode = -1;
    int mediaIndex = -1;
    bool isPrinting = false;

    utils::TimeSource* m_time;
    utils::PoolTasks m_tasks;
    uint64_t m_nextJob = 0;
    // Qt's own threads: the text layout starts timers, which need a thread Qt made.
    std::vector<std::pair<uint64_t, std::unique_ptr<QThread>>> m_printThreads;
};

} // namespace velmora::ecs::gui
