/*
 * Plays a water-level source: requests arriving on the dispatcher are checked against a held
 * account and answered as events with a status, posts or computed tide readings. The constructor
 * registers one listener for four request events; onRequest passes each to a connect or answer
 * method, which works on State and sends its result through publish. Posts and readings are given
 * out only while a connection is up. One mutex guards the account, posts, scripted status, clock
 * and connection flag, and it is released before an event is published.
 */
#include "WaterLevelStandIn.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <any>
#include <cmath>
#include <utility>

#include "dispatcher/DispatcherStandIn.h"
#include "event_dispatch/EventIds.h"

namespace platform {

namespace ed = velmora::event_dispatch;

struct WaterLevelStandIn::State {
    std::weak_ptr<DispatcherStandIn> dispatcher;
    QString credentialsPath;
    // Not recursive, so no method may hold it while calling another that locks it. The dispatcher
    // and the path are left outside: the constructor sets them before any listener exists and they
    // do not change afterwards.
    mutable std::mutex mutex;
    QString address = QStringLiteral("waterlevel.tarnvik.local");
    QString login = QStringLiteral("bridge");
    QString password = QStringLiteral("tide-0815");
    std::vector<TidePost> posts = fixturePosts();
    std::optional<WaterpostStatus> scripted;
    bool connected = false;
    std::function<int64_t()> clock = [] { return QDateTime::currentSecsSinceEpoch(); };

    // Call it without holding the mutex. When the dispatcher is gone the event is dropped
    // silently. Receivers must cast the payload to the exact type put in, for example
    // std::vector<WaterPost> for the posts.
    void publish(int id, std::any payload) const
    {
        if (auto target = dispatcher.lock()) {
            target->inject(id, std::move(payload), ed::EventIdentity::now("waterlevel"));
        }
    }

    std::optional<Credentials> readCredentials() const
    {
        QFile file(credentialsPath);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        // Reads at most 64 KiB. Text that is not valid JSON, or not an object, gives an empty
        // object and so counts as no credentials; a single missing key only gives an empty string
        // for that field.
        const QJsonObject object = QJsonDocument::fromJson(file.read(64 * 1024)).object();
        if (object.isEmpty()) {
            return std::nullopt;
        }
        return Credentials{object.value("address").toString(), object.value("login").toString(),
                           object.value("password").toString()};
    }

    // Whole or not at all, and private from its first byte: a temporary file made for the user
    // alone, synced, then renamed over the old one.
    bool writeCredentials(const Credentials& credentials) const
    {
        const QByteArray bytes = QJsonDocument(QJsonObject{{"address", credentials.address},
                                                           {"login", credentials.login},
                                                           {"password", credentials.password}})
                                     .toJson(QJsonDocument::Compact);
        // The temporary name lies in the same folder as the final one, because rename replaces a
        // file in one step only within a file system. mkstemp overwrites the X characters in this
        // buffer, which then holds the real name.
        QByteArray temporary = QFile::encodeName(credentialsPath + ".XXXXXX");
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0) {
            return false;
        }
        bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
        qint64 done = 0;
        // write may take fewer bytes than offered, so the loop goes on from where it stopped; a
        // result of zero or less ends it as a failure.
        while (written && done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            written = n > 0;
            done += n > 0 ? n : 0;
        }
        written = written && ::fsync(fd) == 0;
        // close stands first in the condition so that the descriptor is released even when an
        // earlier step failed.
        written = ::close(fd) == 0 && written;
        if (!written || ::rename(temporary.constData(), QFile::encodeName(credentialsPath).constData()) != 0) {
            ::unlink(temporary.constData());
            return false;
        }
        return true;
    }

    void onRequest(int id, const std::any& payload)
    {
        switch (id) {
        case ed::WaterpostsConnect:
            // The pointer form of any_cast gives null on another type instead of throwing. A
            // connect request without Credentials, such as one with an empty payload, is therefore
            // a request to disconnect.
            if (const auto* credentials = std::any_cast<Credentials>(&payload)) {
                connect(*credentials);
            } else {
                disconnect();
            }
            break;
        case ed::WaterpostsRequestCredentials:
            answerCredentials();
            break;
        case ed::WaterpostsRequestPosts:
            answerPosts();
            break;
        case ed::WaterpostsRequestMarks:
            // A payload of another type is ignored and gets no answer.
            if (const auto* postId = std::any_cast<std::wstring>(&payload)) {
                answerReadings(*postId);
            }
            break;
        default:
            break;
        }
    }

    // A scripted status goes before the account comparison and is used up here. The address is
    // compared before login and password, so credentials wrong in both respects give WrongAddress.
    WaterpostStatus check(const Credentials& credentials)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (scripted) {
            const WaterpostStatus status = *scripted;
            scripted.reset();
            return status;
        }
        if (credentials.address != address) {
            return WrongAddress;
        }
        if (credentials.login != login || credentials.password != password) {
            return WrongParameters;
        }
        return Connected;
    }

    // A refused attempt also ends a connection that was up. check has released the mutex by the
    // time it is taken again here, and credentials are stored only after an accepted attempt, so a
    // refused one leaves the file as it was.
    void connect(const Credentials& credentials)
    {
        const WaterpostStatus status = check(credentials);
        {
            std::lock_guard<std::mutex> lock(mutex);
            connected = status == Connected;
        }
        if (status == Connected) {
            writeCredentials(credentials);
        }
        publish(ed::WaterpostsStatus, std::any(status));
        if (status == Connected) {
            publish(ed::WaterpostsNetworking, std::any(true));
        }
    }

    // The status is published even when nothing was connected; the networking event follows only
    // if a connection really ended.
    void disconnect()
    {
        bool was = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            was = connected;
            connected = false;
        }
        publish(ed::WaterpostsStatus, std::any(WaterpostStatus::Broken));
        if (was) {
            publish(ed::WaterpostsNetworking, std::any(false));
        }
    }

    // The stored account, and with it the connection it opens again; without one the source
    // stays unconnected and says so.
    void answerCredentials()
    {
        const std::optional<Credentials> stored = readCredentials();
        if (!stored) {
            publish(ed::WaterpostsStatus, std::any(WaterpostStatus::Broken));
            return;
        }
        // The credentials go out before the status of the attempt made with them.
        publish(ed::WaterpostsCredentials, std::any(*stored));
        connect(*stored);
    }

    void answerPosts()
    {
        // Copied under the lock and published after it; the tide parameters stay behind. Without a
        // connection the request gets no answer.
        std::vector<WaterPost> list;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!connected) {
                return;
            }
            for (const TidePost& tide : posts) {
                list.push_back(tide.post);
            }
        }
        publish(ed::WaterpostsPosts, std::any(list));
    }

    void answerReadings(const std::wstring& postId)
    {
        WaterMarkInfo info;
        info.postId = postId;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!connected) {
                return;
            }
            // The clock runs with the mutex held, so it must not call back into this object, not
            // even isConnected.
            const int64_t now = clock();
            info.time = now;
            // The first post with this id is used. An unknown id still gets an answer, with the
            // time set and no marks.
            for (const TidePost& tide : posts) {
                if (tide.post.id == postId) {
                    info.marks = tideReadings(tide, now);
                    break;
                }
            }
        }
        publish(ed::WaterpostsMarks, std::any(info));
    }
};

WaterLevelStandIn::WaterLevelStandIn(std::shared_ptr<DispatcherStandIn> dispatcher, QString credentialsPath)
    : m_state(std::make_shared<State>())
{
    // State is filled in before the first listener is added, since a request may arrive as soon as
    // one is. With a null dispatcher nothing is listened to or published.
    m_state->dispatcher = dispatcher;
    m_state->credentialsPath = std::move(credentialsPath);
    if (dispatcher) {
        // The dispatcher keeps its listeners for good: they reach the source only while it lives.
        const std::weak_ptr<State> weak = m_state;
        for (int id : {ed::WaterpostsConnect, ed::WaterpostsRequestCredentials, ed::WaterpostsRequestPosts,
                       ed::WaterpostsRequestMarks}) {
            dispatcher->addListener(id, [weak](int event, const ed::EventIdentity&, const std::any& payload) {
                // The strong reference lasts for the whole request, so State outlives it even if
                // the owner is destroyed meanwhile.
                if (auto state = weak.lock()) {
                    state->onRequest(event, payload);
                }
            });
        }
    }
}

WaterLevelStandIn::~WaterLevelStandIn() = default;

// The three numbers after each inner group are mean, amplitude and phase: the first post swings
// between 1.65 and 2.55.
std::vector<WaterLevelStandIn::TidePost> WaterLevelStandIn::fixturePosts()
{
    return {
        {{L"TRV-01", L"Tarnvik pier", 59.9012, 10.7088, 1.25}, 2.10, 0.45, 0.0},
        {{L"TRV-02", L"Kvernes light", 59.8810, 10.6990, 0.80}, 1.40, 0.38, 0.35},
        {{L"TRV-03", L"Oddsund bridge", 59.9205, 10.7320, 2.05}, 2.95, 0.52, 0.70},
    };
}

std::vector<WaterMark> WaterLevelStandIn::tideReadings(const TidePost& post, int64_t nowSeconds)
{
    std::vector<WaterMark> marks;
    // Rounds down to a whole step, below zero too, where a plain % would give a negative
    // remainder: 1000 becomes 600 and -100 becomes -600.
    const int64_t last = nowSeconds - (nowSeconds % kReadingStepSeconds + kReadingStepSeconds) % kReadingStepSeconds;
    marks.reserve(static_cast<size_t>(kReadingsSpanSeconds / kReadingStepSeconds));
    // Starts one step after the point 24 h back, which gives 86400 / 600 = 144 readings with both
    // ends included. The angle comes from absolute time, so a given moment has the same level in
    // whichever request it appears.
    for (int64_t t = last - kReadingsSpanSeconds + kReadingStepSeconds; t <= last; t += kReadingStepSeconds) {
        const double angle = 2.0 * M_PI * static_cast<double>(t) / kTidePeriodSeconds + post.phase;
        marks.push_back({t, post.mean + post.amplitude * std::cos(angle)});
    }
    return marks;
}

// Takes effect at the next connection attempt; a connection already up stays up.
void WaterLevelStandIn::setAccount(const QString& address, const QString& login, const QString& password)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->address = address;
    m_state->login = login;
    m_state->password = password;
}

void WaterLevelStandIn::setPosts(std::vector<TidePost> posts)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->posts = std::move(posts);
}

// A second call before the next attempt replaces the first status.
void WaterLevelStandIn::scriptNextStatus(WaterpostStatus status)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->scripted = status;
}

// Unlike a disconnect request, this sends the status alone, without a networking event.
void WaterLevelStandIn::dropConnection()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        if (!m_state->connected) {
            return;
        }
        m_state->connected = false;
    }
    m_state->publish(ed::WaterpostsStatus, std::any(WaterpostStatus::Broken));
}

// Sends the event only; the connection flag stays as it is.
void WaterLevelStandIn::setNetworking(bool up)
{
    m_state->publish(ed::WaterpostsNetworking, std::any(up));
}

// The function must be callable: an empty one throws std::bad_function_call at the next readings
// request that finds a connection.
void WaterLevelStandIn::setClock(std::function<int64_t()> nowSeconds)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->clock = std::move(nowSeconds);
}

bool WaterLevelStandIn::isConnected() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->connected;
}

// Needs no lock: the path is fixed, and the file is replaced by a rename, so a read sees either
// the old content or the new.
std::optional<Credentials> WaterLevelStandIn::storedCredentials() const
{
    return m_state->readCredentials();
}

} // namespace platform
