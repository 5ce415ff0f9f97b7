#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "event_dispatch/payloads/Waterposts.h"

namespace velmora::ecs::utils {
class TimeSource;
class Timer;
} // namespace velmora::ecs::utils

namespace velmora::ecs::gui {

// The water-level measuring posts of the external water-level data source, which is reached
// only through dispatcher events: connecting and disconnecting with the user's credentials, the
// post list (on the list page and on the chart's layer 8), the readings of the selected post (the
// level chart) and the newest level of the activated post (the navigation panel). Lives on the
// GUI thread; the event router hands it the source's answers there.
class WaterpostsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList postsList READ postsList WRITE setPostsList NOTIFY postsListChanged)
    Q_PROPERTY(QString selectedPostName READ selectedPostName WRITE setSelectedPostName NOTIFY selectedPostNameChanged)
    Q_PROPERTY(double selectedPostLatitude READ selectedPostLatitude WRITE setSelectedPostLatitude NOTIFY
                   selectedPostLatitudeChanged)
    Q_PROPERTY(double selectedPostLongitude READ selectedPostLongitude WRITE setSelectedPostLongitude NOTIFY
                   selectedPostLongitudeChanged)
    Q_PROPERTY(double selectedPostAltitude READ selectedPostAltitude WRITE setSelectedPostAltitude NOTIFY
                   selectedPostAltitudeChanged)
    Q_PROPERTY(int activatedIndex READ activatedIndex WRITE setActivatedIndex NOTIFY activatedIndexChanged)
    Q_PROPERTY(QString activatedPostName READ activatedPostName WRITE setActivatedPostName NOTIFY
                   activatedPostNameChanged)
    Q_PROPERTY(double activatedPostAlt READ activatedPostAlt WRITE setActivatedPostAlt NOTIFY activatedPostAltChanged)
    Q_PROPERTY(double activatedPostMarkLevel READ activatedPostMarkLevel WRITE setActivatedPostMarkLevel NOTIFY
                   activatedPostMarkLevelChanged)
    Q_PROPERTY(QDateTime currentDateTime READ currentDateTime WRITE setCurrentDateTime NOTIFY currentDateTimeChanged)
    Q_PROPERTY(bool isWaterPostConnectionRunning READ isWaterPostConnectionRunning WRITE
                   setIsWaterPostConnectionRunning NOTIFY isWaterPostConnectionRunningChanged)
    Q_PROPERTY(bool waterpostsConnect READ waterpostsConnect WRITE setWaterpostsConnect NOTIFY waterpostsConnectChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY loginChanged)
    Q_PROPERTY(bool isNetworkAvailable READ isNetworkAvailable WRITE setIsNetworkAvailable NOTIFY
                   isNetworkAvailableChanged)

public:
    // How often the readings of the selected and the activated post are asked for while
    // connected. Readings come every few minutes; asking more often only loads the source.
    static constexpr int kRefreshPeriodMs = 60000;
    // The name under which the source's networking is one of the console's external connections.
    static const QString kExternalConnectionName;

    // The refresh timer comes from `time` (the system's when null), which must outlive the model.
    explicit WaterpostsModel(QObject* parent = nullptr, utils::TimeSource* time = nullptr);
    ~WaterpostsModel() override;

    QStringList postsList() const { return m_postsList; }
    QString selectedPostName() const { return m_selectedPostName; }
    double selectedPostLatitude() const { return m_selectedPostLatitude; }
    double selectedPostLongitude() const { return m_selectedPostLongitude; }
    double selectedPostAltitude() const { return m_selectedPostAltitude; }
    int activatedIndex() const { return m_activatedIndex; }
    QString activatedPostName() const { return m_activatedPostName; }
    double activatedPostAlt() const { return m_activatedPostAlt; }
    double activatedPostMarkLevel() const { return m_activatedPostMarkLevel; }
    QDateTime currentDateTime() const { return m_currentDateTime; }
    bool isWaterPostConnectionRunning() const { return m_isWaterPostConnectionRunning; }
    bool waterpostsConnect() const { return m_waterpostsConnect; }
    QString address() const { return m_address; }
    QString password() const { return m_password; }
    QString login() const { return m_login; }
    bool isNetworkAvailable() const { return m_isNetworkAvailable; }

    // A copy of the selected post's readings, each level less the post's altitude.
    std::vector<WaterMark> getMarks() const { return m_marks; }
    std::wstring selectedPostId() const { return m_selectedPostId; }
    std::wstring activatedPostId() const { return m_activatedPostId; }
    // The refresh period the timer runs with, and whether it runs.
    int refreshPeriodMs() const { return m_refreshPeriodMs; }
    bool isRefreshTimerActive() const;

public slots:
    void setPostsList(const QStringList& postsList);
    void setSelectedPostName(const QString& name);
    void setSelectedPostLatitude(double latitude);
    void setSelectedPostLongitude(double longitude);
    void setSelectedPostAltitude(double altitude);
    void setActivatedIndex(int index);
    void setActivatedPostName(const QString& name);
    void setActivatedPostAlt(double altitude);
    void setActivatedPostMarkLevel(double level);
    void setCurrentDateTime(const QDateTime& dateTime);
    void setIsWaterPostConnectionRunning(bool running);
    void setWaterpostsConnect(bool connected);
    void setAddress(const QString& address);
    void setPassword(const QString& password);
    void setLogin(const QString& login);
    void setIsNetworkAvailable(bool available);

    // Requests to the data source.
    void initialize();
    void connectDataSource();
    void disconnectDataSource();
    void sendRefreshPosts();
    void sendRefreshPost(const std::wstring& id);
    void sendRefreshPostData();

    // The list and chart pages.
    void postSelected(int index);
    void postActivated(int index);
    void showWaterposts(bool show);
    void clearDataAndGraphic();
    void centerOnPost(int index);

    // The data source's answers.
    void setCredentials(const Credentials& credentials);
    void setPosts(const std::vector<WaterPost>& posts);
    void setWaterMarks(const WaterMarkInfo& info);
    void setMarks(const std::vector<WaterMark>& marks);
    void connectionStatusChanged(WaterpostStatus status);
    void networkingStatusChanged(bool up);

signals:
    void postsListChanged(QStringList postsList);
    void selectedPostNameChanged(QString name);
    void selectedPostLatitudeChanged(double latitude);
    void selectedPostLongitudeChanged(double longitude);
    void selectedPostAltitudeChanged(double altitude);
    void activatedIndexChanged(int index);
    void activatedPostNameChanged();
    void activatedPostAltChanged();
    void activatedPostMarkLevelChanged();
    void currentDateTimeChanged(QDateTime dateTime);
    void newMarksRecieved();
    void isWaterPostConnectionRunningChanged(bool running);
    void waterpostsConnectChanged(bool connected);
    void addressChanged(QString address);
    void passwordChanged(QString password);
    void loginChanged(QString login);
    void isNetworkAvailableChanged();
    void showInfo(QString info);

private:
    bool isRow(int index) const { return index >= 0 && static_cast<size_t>(index) < m_posts.size(); }
    void startRefreshTimer();
    void stopRefreshTimer();
    void onRefreshTimeout();

    QStringList m_postsList;
    std::wstring m_selectedPostId;
    QString m_selectedPostName;
    double m_selectedPostLatitude = 0.0;
    double m_selectedPostLongitude = 0.0;
    double m_selectedPostAltitude = 0.0;
    int m_activatedIndex = -1;
    std::wstring m_activatedPostId;
    QString m_activatedPostName;
    double m_activatedPostAlt = 0.0;
    double m_activatedPostMarkLevel = 0.0;
    QDateTime m_currentDateTime;
    std::vector<WaterPost> m_posts;
    std::vector<WaterMark> m_marks;
    std::unique_ptr<utils::Timer> m_refreshTimer;
    int m_refreshPeriodMs = kRefreshPeriodMs;
    bool m_chartShown = false;
    bool m_isWaterPostConnectionRunning = false;
    bool m_waterpostsConnect = false;
    // Placeholders until the source hands over the stored credentials.
    QString m_address = QStringLiteral("ambfYmofbz");
    QString m_password = QStringLiteral("rindoLuf");
    QString m_login = QStringLiteral("rydlHeh");
    bool m_isNetworkAvailable = false;
};

} // namespace velmora::ecs::gui
