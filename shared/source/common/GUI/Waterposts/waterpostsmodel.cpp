/*
 * Turns the user's actions into dispatcher requests and the source's answers into properties,
 * stored readings and signals. Requests do not wait: each returns at once, and its result arrives
 * later through setCredentials, setPosts, setWaterMarks or connectionStatusChanged. The selected
 * and the activated post are tracked separately by id, and an answer is matched against both.
 * While connected, a timer repeats the requests for readings. Readings of the selected post pass
 * through setMarks, which makes them relative to the post's altitude and announces them with
 * newMarksRecieved.
 */
#include "GUI/Waterposts/waterpostsmodel.h"

#include <QGeoCoordinate>

#include <algorithm>
#include <any>
#include <cmath>
#include <limits>

#include "Devices/ExternalDevices.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/MainScene.h"
#include "app/App.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/IEventDispatcher.h"
#include "logger/Log.h"
#include "sdk/IScene.h"
#include "sdk/ISDKScene.h"
#include "sdk/layers/IWaterpostsLayer.h"
#include "utils/TimeSource.h"
#include "utils/Timer.h"

namespace velmora::ecs::gui {

const QString WaterpostsModel::kExternalConnectionName = QStringLiteral("WaterpostsDevice");

namespace {

constexpr int kWaterpostsLayerId = 8;

// Equal when the difference is negligible against the smaller magnitude; two NaNs (no value)
// are equal too.
bool fuzzyEqual(double a, double b)
{
    // NaN never compares equal to itself, so without this case a level that stays unknown would be
    // announced as a change on every answer.
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    // The tolerance is relative: 100 and 100.00000000005 count as equal, since the scaled
    // difference of about 50 is below 100. Zero therefore equals only zero, and a move from 0.0 to
    // a tiny value is still a change.
    return std::abs(a - b) * 1000000000000. <= std::min(std::abs(a), std::abs(b));
}

// Sends a request to the data source; false when there is no dispatcher to carry it.
bool sendRequest(int id, std::any payload)
{
    App* app = App::GetInstance();
    auto dispatcher = app != nullptr ? app->getEventDispatcher() : nullptr;
    if (!dispatcher) {
        ECS_LOG(ERROR) << "dispatcher is nullptr";
        return false;
    }
    dispatcher->sendEvent(id, std::move(payload), event_dispatch::EventIdentity::now(std::string()));
    return true;
}

// Lets a caller check before it raises the running flag. That flag is lowered by
// connectionStatusChanged, and without a dispatcher no request goes out that could lead to such an
// answer.
bool dispatcherPresent()
{
    App* app = App::GetInstance();
    if (app == nullptr || !app->getEventDispatcher()) {
        ECS_LOG(ERROR) << "dispatcher is nullptr";
        return false;
    }
    return true;
}

} // namespace

WaterpostsModel::WaterpostsModel(QObject* parent, utils::TimeSource* time) : QObject(parent)
{
    utils::TimeSource& source = time != nullptr ? *time : utils::TimeSource::system();
    m_refreshTimer = source.createTimer();
    if (m_refreshTimer) {
        m_refreshTimer->setTimeout([this] { onRefreshTimeout(); });
    }
}

WaterpostsModel::~WaterpostsModel()
{
    // The timer's callback captures this, so it must not fire once destruction has begun.
    stopRefreshTimer();
}

bool WaterpostsModel::isRefreshTimerActive() const
{
    return m_refreshTimer && m_refreshTimer->isActive();
}

void WaterpostsModel::startRefreshTimer()
{
    if (m_refreshTimer) {
        m_refreshTimer->start(m_refreshPeriodMs);
    }
}

void WaterpostsModel::stopRefreshTimer()
{
    if (m_refreshTimer) {
        m_refreshTimer->stop();
    }
}

void WaterpostsModel::onRefreshTimeout()
{
    // A repeating timer: the next round is due a period from now unless this one stops it.
    startRefreshTimer();
    sendRefreshPostData();
}

// Like the property setters after it, this emits only on a real change, which keeps two-way QML
// bindings from looping. The value is stored before the signal, so a slot that reads the property
// back sees the new one.
void WaterpostsModel::setPostsList(const QStringList& postsList)
{
    if (m_postsList == postsList) {
        return;
    }
    m_postsList = postsList;
    emit postsListChanged(m_postsList);
}

void WaterpostsModel::setSelectedPostName(const QString& name)
{
    if (m_selectedPostName == name) {
        return;
    }
    m_selectedPostName = name;
    emit selectedPostNameChanged(m_selectedPostName);
}

void WaterpostsModel::setSelectedPostLatitude(double latitude)
{
    if (fuzzyEqual(m_selectedPostLatitude, latitude)) {
        return;
    }
    m_selectedPostLatitude = latitude;
    emit selectedPostLatitudeChanged(m_selectedPostLatitude);
}

void WaterpostsModel::setSelectedPostLongitude(double longitude)
{
    if (fuzzyEqual(m_selectedPostLongitude, longitude)) {
        return;
    }
    m_selectedPostLongitude = longitude;
    emit selectedPostLongitudeChanged(m_selectedPostLongitude);
}

void WaterpostsModel::setSelectedPostAltitude(double altitude)
{
    if (fuzzyEqual(m_selectedPostAltitude, altitude)) {
        return;
    }
    m_selectedPostAltitude = altitude;
    emit selectedPostAltitudeChanged(m_selectedPostAltitude);
}

// Changes the row number only. Activating a post, with its id, name, altitude and request for
// readings, goes through postActivated.
void WaterpostsModel::setActivatedIndex(int index)
{
    if (m_activatedIndex == index) {
        return;
    }
    m_activatedIndex = index;
    emit activatedIndexChanged(m_activatedIndex);
}

void WaterpostsModel::setActivatedPostName(const QString& name)
{
    if (m_activatedPostName == name) {
        return;
    }
    m_activatedPostName = name;
    emit activatedPostNameChanged();
}

void WaterpostsModel::setActivatedPostAlt(double altitude)
{
    if (fuzzyEqual(m_activatedPostAlt, altitude)) {
        return;
    }
    m_activatedPostAlt = altitude;
    emit activatedPostAltChanged();
}

void WaterpostsModel::setActivatedPostMarkLevel(double level)
{
    if (fuzzyEqual(m_activatedPostMarkLevel, level)) {
        return;
    }
    m_activatedPostMarkLevel = level;
    emit activatedPostMarkLevelChanged();
}

void WaterpostsModel::setCurrentDateTime(const QDateTime& dateTime)
{
    // Validity is compared as well, so that a switch between a real time and "no time" is
    // announced whatever the equality operator makes of an invalid QDateTime.
    if (m_currentDateTime == dateTime && m_currentDateTime.isValid() == dateTime.isValid()) {
        return;
    }
    m_currentDateTime = dateTime;
    emit currentDateTimeChanged(m_currentDateTime);
}

void WaterpostsModel::setIsWaterPostConnectionRunning(bool running)
{
    if (m_isWaterPostConnectionRunning == running) {
        return;
    }
    m_isWaterPostConnectionRunning = running;
    emit isWaterPostConnectionRunningChanged(m_isWaterPostConnectionRunning);
}

void WaterpostsModel::setWaterpostsConnect(bool connected)
{
    if (m_waterpostsConnect == connected) {
        return;
    }
    m_waterpostsConnect = connected;
    emit waterpostsConnectChanged(m_waterpostsConnect);
}

// The credential setters never log their values: they are the user's access to another system.
void WaterpostsModel::setAddress(const QString& address)
{
    if (m_address == address) {
        return;
    }
    m_address = address;
    emit addressChanged(m_address);
}

void WaterpostsModel::setPassword(const QString& password)
{
    if (m_password == password) {
        return;
    }
    m_password = password;
    emit passwordChanged(m_password);
}

void WaterpostsModel::setLogin(const QString& login)
{
    if (m_login == login) {
        return;
    }
    m_login = login;
    emit loginChanged(m_login);
}

void WaterpostsModel::setIsNetworkAvailable(bool available)
{
    if (m_isNetworkAvailable == available) {
        return;
    }
    m_isNetworkAvailable = available;
    emit isNetworkAvailableChanged();
}

void WaterpostsModel::initialize()
{
    if (!dispatcherPresent()) {
        return;
    }
    // The flag stays up after the credentials arrive, because setCredentials does not touch it; a
    // connection status lowers it.
    setIsWaterPostConnectionRunning(true);
    sendRequest(event_dispatch::WaterpostsRequestCredentials, std::any(nullptr));
}

void WaterpostsModel::connectDataSource()
{
    if (!dispatcherPresent()) {
        return;
    }
    setIsWaterPostConnectionRunning(true);
    sendRequest(event_dispatch::WaterpostsConnect, std::any(Credentials{m_address, m_login, m_password}));
}

void WaterpostsModel::disconnectDataSource()
{
    if (!dispatcherPresent()) {
        return;
    }
    setIsWaterPostConnectionRunning(true);
    // Uses the same event as connecting; the payload type makes the difference. The any holds a
    // null pointer here and Credentials there, so it is not an empty any.
    sendRequest(event_dispatch::WaterpostsConnect, std::any(nullptr));
}

void WaterpostsModel::sendRefreshPosts()
{
    sendRequest(event_dispatch::WaterpostsRequestPosts, std::any(nullptr));
}

void WaterpostsModel::sendRefreshPost(const std::wstring& id)
{
    if (id.empty()) {
        return;
    }
    sendRequest(event_dispatch::WaterpostsRequestMarks, std::any(std::wstring(id)));
}

// Called on each timer round and after a reconnect. The selected post is asked for only while its
// chart is shown, the activated one regardless. When disconnected it stops the timer, which works
// because onRefreshTimeout restarts the timer before calling this and not after.
void WaterpostsModel::sendRefreshPostData()
{
    if (!m_waterpostsConnect) {
        stopRefreshTimer();
        return;
    }
    if (m_chartShown) {
        sendRefreshPost(m_selectedPostId);
    }
    sendRefreshPost(m_activatedPostId);
}

// An index of -1 clears the selection; any other index outside the list is ignored and leaves the
// timer running. Stopping and restarting the timer makes the next round due a full period after
// this request.
void WaterpostsModel::postSelected(int index)
{
    if (index != -1 && !isRow(index)) {
        return;
    }
    stopRefreshTimer();
    if (index == -1) {
        m_selectedPostId.clear();
        setSelectedPostName(QString());
        setSelectedPostAltitude(0.0);
        setSelectedPostLatitude(0.0);
        setSelectedPostLongitude(0.0);
        return;
    }
    const WaterPost& post = m_posts[static_cast<size_t>(index)];
    m_selectedPostId = post.id;
    setSelectedPostName(QString::fromStdWString(post.name));
    setSelectedPostAltitude(post.altitude);
    setSelectedPostLatitude(post.latitude);
    setSelectedPostLongitude(post.longitude);
    // setMarks drops a set whose last time equals that of the set it holds. Two posts may well
    // share a last time, so the old post's readings have to go first or the new post's could be
    // ignored.
    m_marks.clear();
    sendRefreshPost(m_selectedPostId);
    // Started even without a connection; the first round then stops it through
    // sendRefreshPostData.
    startRefreshTimer();
}

void WaterpostsModel::postActivated(int index)
{
    if (!isRow(index)) {
        return;
    }
    stopRefreshTimer();
    const WaterPost& post = m_posts[static_cast<size_t>(index)];
    m_activatedPostId = post.id;
    setActivatedIndex(index);
    setActivatedPostName(QString::fromStdWString(post.name));
    setActivatedPostAlt(post.altitude);
    // Asked for at once, also for a post without an id: the source answers that it has none.
    sendRequest(event_dispatch::WaterpostsRequestMarks, std::any(std::wstring(m_activatedPostId)));
    startRefreshTimer();
}

void WaterpostsModel::showWaterposts(bool show)
{
    // Hiding the chart only clears this flag, which ends the periodic requests for the selected
    // post. Showing it asks at once, so the chart need not wait up to a period for fresh readings.
    m_chartShown = show;
    if (!show) {
        return;
    }
    if (!m_waterpostsConnect) {
        emit showInfo(tr("Waterposts: the data source is not available"));
    }
    sendRefreshPost(m_selectedPostId);
}

void WaterpostsModel::clearDataAndGraphic()
{
    // Runs before the selection is cleared, because the "no data" notice in setMarks uses the
    // selected post's name.
    setMarks({});
    setActivatedIndex(-1);
    postSelected(-1);
}

void WaterpostsModel::centerOnPost(int index)
{
    if (!isRow(index)) {
        return;
    }
    ISDKScene* sdkScene = MainScene::sdkScene();
    if (sdkScene == nullptr) {
        return;
    }
    const WaterPost& post = m_posts[static_cast<size_t>(index)];
    sdkScene->setSceneCenter(QGeoCoordinate(post.latitude, post.longitude));
}

void WaterpostsModel::setCredentials(const Credentials& credentials)
{
    setLogin(credentials.login);
    setPassword(credentials.password);
    setAddress(credentials.address);
}

void WaterpostsModel::setPosts(const std::vector<WaterPost>& posts)
{
    // Stored before the names are published: rows of the name list are used as indexes into
    // m_posts, and a slot reacting to the change may call back with a new row. Both lists must
    // keep the same order.
    m_posts = posts;
    QStringList names;
    names.reserve(static_cast<int>(m_posts.size()));
    for (const WaterPost& post : m_posts) {
        names << QString::fromStdWString(post.name);
    }
    setPostsList(names);
    if (m_posts.empty()) {
        clearDataAndGraphic();
    }
    ISDKScene* sdkScene = MainScene::sdkScene();
    if (sdkScene == nullptr) {
        return;
    }
    ILayer* layer = sdkScene->getSceneLayer(kWaterpostsLayerId);
    if (layer == nullptr) {
        ECS_LOG(ERROR) << "layer is nullptr";
        return;
    }
    // The layer is found by number alone, so its type still has to be checked before it can take
    // posts.
    auto* waterpostsLayer = dynamic_cast<IWaterpostsLayer*>(layer);
    if (waterpostsLayer == nullptr) {
        ECS_LOG(ERROR) << "wp layer is nullptr";
        return;
    }
    waterpostsLayer->setPosts(m_posts);
}

void WaterpostsModel::setWaterMarks(const WaterMarkInfo& info)
{
    // An empty id names no post, however empty the selection or the activation is.
    if (info.postId.empty()) {
        return;
    }
    // Two separate tests, since one post can be both selected and activated. An answer for a post
    // that is neither any more, such as a late one after a new selection, changes nothing.
    if (info.postId == m_selectedPostId) {
        setCurrentDateTime(info.marks.empty() ? QDateTime() : QDateTime::fromSecsSinceEpoch(info.time));
        setMarks(info.marks);
    }
    if (info.postId == m_activatedPostId) {
        // This level is kept as the source gave it, unlike the chart's: at an altitude of 100.0 a
        // level of 102.5 stays 102.5 here and becomes 2.5 in m_marks. NaN means the post has no
        // readings.
        setActivatedPostMarkLevel(info.marks.empty() ? std::numeric_limits<double>::quiet_NaN()
                                                     : info.marks.back().level);
    }
}

void WaterpostsModel::setMarks(const std::vector<WaterMark>& marks)
{
    if (marks.empty()) {
        m_marks.clear();
        if (!m_selectedPostName.isEmpty()) {
            emit showInfo(tr("%1: no data").arg(m_selectedPostName));
        }
        emit newMarksRecieved();
        return;
    }
    // Polling often brings back the set already held. The last time alone decides, so a repeat is
    // dropped and the chart is not rebuilt.
    if (!m_marks.empty() && m_marks.back().time == marks.back().time) {
        return;
    }
    m_marks = marks;
    // The altitude is taken off once, when the set is stored, so postSelected must have set it
    // before the answer arrives. A later change of altitude does not rework stored readings.
    for (WaterMark& mark : m_marks) {
        mark.level -= m_selectedPostAltitude;
    }
    emit newMarksRecieved();
}

void WaterpostsModel::connectionStatusChanged(WaterpostStatus status)
{
    // Read before the next line overwrites it; the choice of notices below depends on the old
    // state.
    const bool wasConnected = m_waterpostsConnect;
    setWaterpostsConnect(status == Connected);
    if (status == Connected) {
        startRefreshTimer();
        // The first connection needs the post list before readings can be asked for. After a
        // reconnect the list is still held, so the readings are refreshed at once. The connected
        // flag is already set here; otherwise sendRefreshPostData would stop the timer just
        // started.
        if (m_posts.empty()) {
            sendRefreshPosts();
        } else {
            sendRefreshPostData();
        }
        emit showInfo(tr("Waterposts:") + tr("connection established"));
    } else {
        stopRefreshTimer();
        QString text;
        switch (static_cast<int>(status)) {
        case Broken:
            text = tr("connection is broken");
            break;
        case WrongParameters:
            text = tr("wrong connection parameters");
            break;
        case WrongAddress:
            text = tr("wrong connection address");
            break;
        case Timeout:
            text = tr("connection timeout");
            break;
        case ConnectError:
            text = tr("An error occurred while connection");
            break;
        default:
            text = tr("Unknown error.");
            break;
        }
        // Wrong parameters and a wrong address answer the user's own attempt; the others only
        // matter when they end a connection that was up.
        if (status == WrongParameters || status == WrongAddress || wasConnected) {
            emit showInfo(tr("Waterposts:") + text);
        }
    }
    // Lowered last and for every status, success or failure, so that whoever watches it finds the
    // connection state already updated.
    setIsWaterPostConnectionRunning(false);
}

void WaterpostsModel::networkingStatusChanged(bool up)
{
    App* app = App::GetInstance();
    devices::ExternalDevices* devices = app != nullptr ? app->GetExternalDevices() : nullptr;
    if (devices == nullptr) {
        return;
    }
    if (up) {
        devices->externalConnectionOpened(kExternalConnectionName);
    } else {
        devices->externalConnectionClosed(kExternalConnectionName);
    }
}

} // namespace velmora::ecs::gui
