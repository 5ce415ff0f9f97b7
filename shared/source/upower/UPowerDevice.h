#pragma once

#include <QDBusObjectPath>
#include <QObject>

class QDBusInterface;

namespace velmora::ecs::upower {

// One power device of the power service: its type, state, charge and times, read when asked.
class UPowerDevice : public QObject {
    Q_OBJECT
public:
    enum State {
        StateUnknown = 0,
        StateCharging,
        StateDischarging,
        StateEmpty,
        StateFullyCharged,
        StatePendingCharge,
        StatePendingDischarge
    };
    Q_ENUM(State)
    enum Type { TypeUnknown = 0, TypeLinePower, TypeBattery, TypeUps, TypeMonitor, TypeMouse, TypeKeyboard, TypePda, TypePhone };
    Q_ENUM(Type)

    UPowerDevice(const QDBusObjectPath& path, QObject* parent);

    void update();

    QDBusObjectPath objectPath() const { return m_objectPath; }
    unsigned type() const { return m_type; }
    unsigned state() const { return m_state; }
    int percentage() const { return m_percentage; }
    qint64 timeToEmpty() const { return m_timeToEmpty; }
    qint64 timeToFull() const { return m_timeToFull; }

    // One property of an object of the power service, read through the standard properties
    // interface, blocking for at most the call time-out; an empty value when it cannot be read.
    static QVariant readProperty(const QString& path, const QString& interface, const QString& name);

private:
    QDBusObjectPath m_objectPath;
    QDBusInterface* m_interface = nullptr;
    int m_percentage = 0;
    qint64 m_timeToEmpty = 0;
    qint64 m_timeToFull = 0;
    unsigned m_state = 0;
    unsigned m_type = 0;
};

} // namespace velmora::ecs::upower
