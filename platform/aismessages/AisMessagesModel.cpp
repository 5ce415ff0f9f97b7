#include "AisMessagesModel.h"

#include <QThread>

#include <algorithm>

AisMessagesModel::AisMessagesModel(QObject* parent) : QAbstractListModel(parent) {}

AisMessagesModel* createAisMessagesModel(QObject* parent)
{
    return new AisMessagesModel(parent);
}

void AisMessagesModel::setSender(Sender sender)
{
    m_sender = std::move(sender);
}

bool AisMessagesModel::onOwnThread() const
{
    return QThread::currentThread() == thread();
}

void AisMessagesModel::append(Message message)
{
    beginInsertRows(QModelIndex(), m_messages.size(), m_messages.size());
    m_messages.push_back(std::move(message));
    endInsertRows();
    emit unreadCountChanged();
}

void AisMessagesModel::addNewMessage(const velmora::sensors::AisTextMessage& message)
{
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(this, [this, message] { addNewMessage(message); }, Qt::QueuedConnection);
        return;
    }
    Message m;
    m.sourceMmsi = message.sourceMmsi;
    m.destinationMmsi = message.destinationMmsi;
    m.text = QString::fromStdString(message.text);
    m.time = message.timeMs != 0 ? QDateTime::fromMSecsSinceEpoch(message.timeMs, Qt::UTC)
                                 : QDateTime::currentDateTimeUtc();
    m.broadcast = message.broadcast;
    m.safety = message.safetyRelated;
    m.sequenceId = message.sequenceId;
    append(std::move(m));
}

void AisMessagesModel::setMessageReceiveStatus(const velmora::sensors::AisTextMessageAck& ack)
{
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(this, [this, ack] { setMessageReceiveStatus(ack); }, Qt::QueuedConnection);
        return;
    }
    // The latest sent message to that station with that sequence id is the one acknowledged.
    for (int row = m_messages.size() - 1; row >= 0; --row) {
        Message& m = m_messages[row];
        if (m.outgoing && m.destinationMmsi == ack.destinationMmsi && m.sequenceId == ack.sequenceId) {
            m.ackState = ack.ackType;
            emit dataChanged(index(row), index(row), {AckStateRole});
            return;
        }
    }
}

void AisMessagesModel::atonsMessageRead(unsigned messageNumber)
{
    if (!onOwnThread()) {
        QMetaObject::invokeMethod(this, [this, messageNumber] { atonsMessageRead(messageNumber); },
                                  Qt::QueuedConnection);
        return;
    }
    if (static_cast<int>(messageNumber) < m_messages.size()) {
        markRead(static_cast<int>(messageNumber));
    }
}

void AisMessagesModel::markRead(int row)
{
    if (row < 0 || row >= m_messages.size() || m_messages[row].read) {
        return;
    }
    m_messages[row].read = true;
    emit dataChanged(index(row), index(row), {ReadRole});
    emit unreadCountChanged();
}

void AisMessagesModel::selectMmsi(quint32 mmsi)
{
    if (m_selectedMmsi != mmsi) {
        m_selectedMmsi = mmsi;
        emit selectedMmsiChanged();
    }
}

bool AisMessagesModel::sendMessage(QString sensorId, int channel, bool broadcast, bool safety, bool ack, quint32 mmsi,
                                   QString text)
{
    if (!m_sender) {
        return false;
    }
    unsigned long number = 0;
    unsigned char sequence = 0;
    if (!m_sender(sensorId.toStdString(), channel, broadcast, safety, ack, mmsi, text.toStdString(), number,
                  sequence)) {
        return false;
    }
    Message m;
    m.destinationMmsi = broadcast ? 0 : mmsi;
    m.text = text;
    m.time = QDateTime::currentDateTimeUtc();
    m.broadcast = broadcast;
    m.safety = safety;
    m.outgoing = true;
    m.read = true;
    m.sequenceId = sequence;
    m.messageNumber = number;
    append(std::move(m));
    return true;
}

int AisMessagesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_messages.size();
}

QVariant AisMessagesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_messages.size()) {
        return {};
    }
    const Message& m = m_messages[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TextRole: return m.text;
    case SourceMmsiRole: return m.sourceMmsi;
    case DestinationMmsiRole: return m.destinationMmsi;
    case TimeRole: return m.time;
    case BroadcastRole: return m.broadcast;
    case SafetyRole: return m.safety;
    case OutgoingRole: return m.outgoing;
    case ReadRole: return m.read;
    case AckStateRole: return m.ackState;
    case SequenceIdRole: return m.sequenceId;
    default: return {};
    }
}

QHash<int, QByteArray> AisMessagesModel::roleNames() const
{
    return {{SourceMmsiRole, "sourceMmsi"}, {DestinationMmsiRole, "destinationMmsi"}, {TextRole, "text"},
            {TimeRole, "time"},             {BroadcastRole, "broadcast"},             {SafetyRole, "safety"},
            {OutgoingRole, "outgoing"},     {ReadRole, "read"},                       {AckStateRole, "ackState"},
            {SequenceIdRole, "sequenceId"}};
}

int AisMessagesModel::unreadCount() const
{
    return static_cast<int>(std::count_if(m_messages.begin(), m_messages.end(), [](const Message& m) { return !m.read; }));
}
