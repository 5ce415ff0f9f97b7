#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <map>
#include <vector>

namespace velmora::ecs::gui {

// The two message panels of the main window: a box that shows the newest of a stack of timed
// messages with the seconds since it appeared, and the list of permanent messages that stay
// until their raiser takes them back. GUI thread only: other threads reach it through the
// GUI root's forwarders, which hand the call over.
class MessagesModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList permanentMessagesList READ permanentMessagesList WRITE setPermanentMessagesList NOTIFY
                   permanentMessagesListChanged)

public:
    struct ShowingMessage {
        QString text;
        std::uint64_t createdTick = 0;
        int lifeSeconds = 0;
    };

    explicit MessagesModel(QObject* parent = nullptr);

    QStringList permanentMessagesList() const { return m_permanentMessagesList; }
    // The timed messages, oldest first; the last is the one shown.
    const std::vector<ShowingMessage>& timedMessages() const { return m_messages; }
    bool isTicking() const { return m_timer.isActive(); }

    static constexpr int kTickMs = 1000;
    static constexpr int kDefaultLifeSeconds = 15;

public slots:
    void addMessage(const QString& message, int liveTimeSeconds);
    void addMessage(const QString& message);
    void removeNewestMessage();
    void addPermanentMessage(const QString& key, const QString& message);
    void removePermanentMessage(const QString& key);
    void setPermanentMessagesList(const QStringList& list);
    // One second has passed: ages the timed messages and drops the expired ones.
    void checkMessageTimeout();

signals:
    // The text to show now; empty hides the box.
    void showMessage(QString message);
    // Seconds since the shown message appeared.
    void messageTimeChanged(int seconds);
    void permanentMessagesListChanged();

private:
    void showNewest();
    void refreshPermanentList();

    std::vector<ShowingMessage> m_messages;
    std::map<QString, QString> m_permanentMessages;
    QStringList m_permanentMessagesList;
    QTimer m_timer;
    std::uint64_t m_tick = 0;
};

} // namespace velmora::ecs::gui
