#pragma once

#include <QAbstractTableModel>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>

#include "Clients/IRouteTransferClient.h"
#include "GUI/Routes/RouteTranserStruct.h"
#include "nmea/NmeaRecords.h"

namespace velmora::sensors {
struct SensorBinaryDataEvent;
struct SensorWriteStatus;
struct SensorDataEvent;
} // namespace velmora::sensors

namespace velmora::ecs::gui {

// The route exchange with the other stations of the ship network: routes sent as RTZ or RTZP
// files through the route sensor, announced and answered with RRT sentences, and routes
// received from other stations, which the navigator accepts into the routes store or rejects.
// Keeps every transfer as one record in two lists, received and sent, newest first, each in a
// JSON file of "<configuration root>/routes_plugin", and shows one list at a time as a table.
//
// Threads: lives on the GUI thread. The file, write-report and RRT handlers are called on the
// dispatcher's thread and re-post themselves, so the lists and the signals change on the GUI
// thread only, in arrival order.
class RouteTransferModel : public QAbstractTableModel, public IRouteTransferClient {
    Q_OBJECT
    Q_PROPERTY(bool isReceivedPage READ isReceivedPage WRITE setIsReceivedPage NOTIFY isReceivedPageChanged)
    Q_PROPERTY(QStringList receiversNames READ receiversNames WRITE setReceiversNames NOTIFY receiversNamesChanged)
    Q_PROPERTY(bool isWaitingReceivedRoute READ isWaitingReceivedRoute WRITE setIsWaitingReceivedRoute NOTIFY
                   isWaitingReceivedRouteChanged)
public:
    enum Roles {
        RouteNameRole = Qt::UserRole + 1,
        RouteVersionRole,
        RouteTimeChangedRole,
        SenderNameRole,
        ReceiverNameRole,
        StatusRole,
        TimeSentRole,
        TimeReceivedRole,
        IsMonitoredRole,
    };
    Q_ENUM(Roles)

    // Seconds since the epoch; injectable so that tests drive the reply time-out.
    using Clock = std::function<int64_t()>;

    static constexpr int kReplyTimeoutSecs = 15;
    static constexpr int kTimerMs = 5000;
    static constexpr int kReceivedColumns = 7;
    static constexpr int kSentColumns = 8;
    // The longest route name that becomes part of a spool path.
    static constexpr int kMaxSpoolNameLength = 64;
    // How many announcements of one sender and block id may wait side by side.
    static constexpr int kMaxAnnouncementDirectories = 1000;
    static constexpr uint64_t kAnnounced = UINT64_MAX;

    explicit RouteTransferModel(QObject* parent = nullptr);
    ~RouteTransferModel() override;

    bool initialize();
    void setClock(Clock clock);
    // Where the lists are kept when no settings give the configuration root (benchmarks).
    void setDataFolder(const QString& folder) { m_dataFolder = folder; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isReceivedPage() const { return m_isReceivedPage; }
    QStringList receiversNames() const { return m_receiversNames; }
    bool isWaitingReceivedRoute() const { return m_isWaitingReceivedRoute; }

    // The lists, newest first.
    const std::deque<RouteTranserStruct>& receivedRoutes() const { return m_received; }
    const std::deque<RouteTranserStruct>& sentRoutes() const { return m_sent; }
    QString dataFolder() const { return m_dataFolder; }

    bool readJson(bool received);
    bool saveJson(bool received);
    static bool jsonToRTStruct(const QJsonObject& object, RouteTranserStruct& record);
    static bool rtstructToJson(const RouteTranserStruct& record, QJsonObject& object);

    // Handlers of the sensor manager's events; any thread.
    void addNewReceivedRoute(const sensors::SensorBinaryDataEvent& event);
    void updateSendRouteStatus(const sensors::SensorWriteStatus& status);
    void readRrtSentention(const sensors::SensorDataEvent& event) override;

    // The spool directories of route files written for sending and of received ones.
    static QString sentSpoolDirectory();
    static QString receivedSpoolDirectory();
    // Whether a name from another station may become one component of a spool path.
    static bool isSafeSpoolName(const QString& name);

    std::string getCurrentRouteSensorId();
    bool createRrtSentence(const RouteTranserStruct& record, QString& out);
    void sendAnswerRrt(const RouteTranserStruct& record, vlmcommon::nmea::data::NmeaRRT::IntendedAppStatus status);
    bool checkRouteToDelete(const RouteTranserStruct& record);
    void checkForRepliesTimeout();

public slots:
    void setIsReceivedPage(bool isReceivedPage);
    void setReceiversNames(const QStringList& receiversNames);
    void setIsWaitingReceivedRoute(bool isWaitingReceivedRoute);
    void checkForWaitingRoutes();
    QString isRouteExistInSystem(int row) const;
    bool isRouteMonitored(int row) const;
    void removeRoute(int row);
    void removeAllRoutes();
    void sendRouteToReceivers(int routeIndex, const QStringList& receiversList, bool isZip = false);
    bool acceptRoute(int index, const QString& dublicateUid = QString(), int saveMode = 0);
    bool rejectRoute(int index);
    bool isActiveRouteSensor();

signals:
    void isReceivedPageChanged(bool isReceivedPage);
    void receiversNamesChanged(QStringList receiversNames);
    void isWaitingReceivedRouteChanged(bool isWaitingReceivedRoute);
    void showInfo(QString info);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::deque<RouteTranserStruct>& list(bool received) { return received ? m_received : m_sent; }
    const std::deque<RouteTranserStruct>& shown() const { return m_isReceivedPage ? m_received : m_sent; }
    QString listPath(bool received) const;
    int64_t now() const;
    // Puts a record in front of a list, as a row insertion when the list is shown.
    void insertFront(bool received, RouteTranserStruct record);
    // Announces a change of rows of a list when it is shown; column -1: the whole row.
    void announce(bool received, int row, int column = -1);
    // Re-posts a handler to the model's thread; true when it was re-posted.
    bool repost(std::function<void()> call);
    // Deletes a route file when it lies in one of the spool directories, with its own
    // directory when that is a per-announcement directory of the received spool. False when
    // the file system refused.
    bool removeSpoolFile(const std::string& path);

    std::deque<RouteTranserStruct> m_received;
    std::deque<RouteTranserStruct> m_sent;
    bool m_isReceivedPage = true;
    QStringList m_receiversNames;
    bool m_isWaitingReceivedRoute = false;
    QString m_dataFolder;
    // Set when a list file did not parse: kept as "<name>.bad" before the next save.
    bool m_badFile[2] = {false, false};
    Clock m_clock;
    int m_timerId = 0;
};

} // namespace velmora::ecs::gui
