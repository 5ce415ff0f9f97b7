#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QVector>

#include <functional>
#include <string>

#include "sensors/SensorRecords.h"

// The AIS text-message model of another module, published to the pages as "AisMessagesModel":
// messages received and sent, with their read and acknowledged state. Calls from the
// dispatcher's thread are queued to the model's own thread, where the views read it.
class AisMessagesModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(quint32 selectedMmsi READ selectedMmsi NOTIFY selectedMmsiChanged)
public:
    enum Roles {
        SourceMmsiRole = Qt::UserRole + 1,
        DestinationMmsiRole,
        TextRole,
        TimeRole,
        BroadcastRole,
        SafetyRole,
        OutgoingRole,
        ReadRole,
        AckStateRole, // -1 none asked or not yet, 0 received, 1 not received, 2 failed
        SequenceIdRole
    };
    Q_ENUM(Roles)

    // The module's sending operation: (sensor id, channel, broadcast, safety, acknowledgement,
    // destination MMSI, text, out message number, out sequence id) → accepted.
    using Sender = std::function<bool(const std::string&, int, bool, bool, bool, unsigned, const std::string&,
                                      unsigned long&, unsigned char&)>;

    explicit AisMessagesModel(QObject* parent = nullptr);

    void setSender(Sender sender);

    void addNewMessage(const velmora::sensors::AisTextMessage& message);
    void setMessageReceiveStatus(const velmora::sensors::AisTextMessageAck& ack);
    void atonsMessageRead(unsigned messageNumber);
    Q_INVOKABLE void selectMmsi(quint32 mmsi);
    Q_INVOKABLE bool sendMessage(QString sensorId, int channel, bool broadcast, bool safety, bool ack, quint32 mmsi,
                                 QString text);
    Q_INVOKABLE void markRead(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int unreadCount() const;
    quint32 selectedMmsi() const { return m_selectedMmsi; }

signals:
    void unreadCountChanged();
    void selectedMmsiChanged();

private:
    struct Message {
        quint32 sourceMmsi = 0;
        quint32 destinationMmsi = 0;
        QString text;
        QDateTime time;
        bool broadcast = false;
        bool safety = false;
        bool outgoing = false;
        bool read = false;
        int ackState = -1;
        int sequenceId = 0;
        unsigned long messageNumber = 0;
    };

    bool onOwnThread() const;
    void append(Message message);

    QVector<Message> m_messages;
    Sender m_sender;
    quint32 m_selectedMmsi = 0;
};

// The factory the GUI root calls when the model's module is linked.
AisMessagesModel* createAisMessagesModel(QObject* parent);
