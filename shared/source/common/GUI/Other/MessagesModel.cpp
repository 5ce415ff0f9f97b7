/*
 * Timed messages form a stack and permanent ones a keyed map, and the two share no state. Adding a
 * timed message shows it at once and starts the timer, whose ticks advance a counter, drop expired
 * messages and report the age of the newest one left. Expiry and removal both go through
 * showNewest(), which brings back the message underneath or, once the stack is empty, clears the
 * box and stops the timer. Permanent changes rebuild a list from the map.
 */
#include "GUI/Other/MessagesModel.h"

#include <algorithm>

namespace velmora::ecs::gui {

MessagesModel::MessagesModel(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &MessagesModel::checkMessageTimeout);
}

void MessagesModel::addMessage(const QString& message, int liveTimeSeconds)
{
    // A negative lifetime becomes 0, because the expiry test casts it to unsigned, where -1 would
    // turn into a huge life. A life of 0 still lasts until the next tick.
    m_messages.push_back({message, m_tick, std::max(0, liveTimeSeconds)});
    emit showMessage(message);
    // The next tick comes a full second after the addition.
    m_timer.start();
}

void MessagesModel::addMessage(const QString& message)
{
    addMessage(message, kDefaultLifeSeconds);
}

void MessagesModel::checkMessageTimeout()
{
    ++m_tick;
    const auto before = m_messages.size();
    m_messages.erase(std::remove_if(m_messages.begin(), m_messages.end(),
                                    [this](const ShowingMessage& message) {
                                        // A message added at tick 3 with a life of 15 goes when
                                        // the counter reaches 18.
                                        return m_tick - message.createdTick >=
                                               static_cast<std::uint64_t>(message.lifeSeconds);
                                    }),
                     m_messages.end());
    if (m_messages.size() != before) {
        showNewest();
    }
    if (!m_messages.empty()) {
        emit messageTimeChanged(static_cast<int>(m_tick - m_messages.back().createdTick));
    }
}

void MessagesModel::removeNewestMessage()
{
    if (!m_messages.empty()) {
        m_messages.pop_back();
    }
    showNewest();
}

void MessagesModel::showNewest()
{
    if (!m_messages.empty()) {
        emit showMessage(m_messages.back().text);
        return;
    }
    emit showMessage(QString());
    m_timer.stop();
    // Restarting the count is possible only with an empty stack: a message left behind would have
    // a creation tick above the counter, and its unsigned age would wrap around.
    m_tick = 0;
}

void MessagesModel::addPermanentMessage(const QString& key, const QString& message)
{
    m_permanentMessages[key] = message;
    refreshPermanentList();
}

void MessagesModel::removePermanentMessage(const QString& key)
{
    m_permanentMessages.erase(key);
    refreshPermanentList();
}

void MessagesModel::refreshPermanentList()
{
    QStringList list;
    list.reserve(static_cast<int>(m_permanentMessages.size()));
    // The map yields its entries in key order, not in the order they were raised.
    for (const auto& entry : m_permanentMessages) {
        list.append(entry.second);
    }
    setPermanentMessagesList(list);
}

void MessagesModel::setPermanentMessagesList(const QStringList& list)
{
    if (list == m_permanentMessagesList) {
        return;
    }
    m_permanentMessagesList = list;
    emit permanentMessagesListChanged();
}

} // namespace velmora::ecs::gui
