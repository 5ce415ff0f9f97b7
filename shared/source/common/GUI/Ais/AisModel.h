#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

#include "event_dispatch/payloads/RendezvousInfo.h"

class ITarget;

namespace velmora::ecs::gui {

// The AIS pages: the selected AIS target's page by its kind (vessel, base station, SAR
// aircraft, aid to navigation), the own AIS data beside the console's and their sending to the
// transponder, the texts of navigational statuses and ship types, and the rendezvous point.
// Reads the chart engine's AIS manager and the targets component on every call; keeps only the
// last rendezvous record. GUI thread; the router's rendezvous call is re-posted to it.
class AisModel : public QObject {
    Q_OBJECT
public:
    explicit AisModel(QObject* parent = nullptr);

    void initialize();
    void setRendezvousInfo(const RendezvousInfo& info);

    bool fillVesselMap(const std::shared_ptr<ITarget>& target, QVariantMap& map, int kind) const;
    bool fillBaseStationMap(const std::shared_ptr<ITarget>& target, QVariantMap& map) const;
    bool fillSARMap(const std::shared_ptr<ITarget>& target, QVariantMap& map) const;
    bool fillAtoNMap(const std::shared_ptr<ITarget>& target, QVariantMap& map) const;
    QString getAtoNTypeString(uint value) const;
    QString getAtoNStatusString(uint attributeCode, uint value) const;

    // The texts of a vessel's TCPA in minutes and of a rendezvous TCPA in seconds.
    static QString tcpaText(double minutes);
    static QString rendezvousTcpaText(uint64_t seconds);

    Q_INVOKABLE QVariantMap getRendezvousInfo() const;
    Q_INVOKABLE bool centerToRendezvous();
    Q_INVOKABLE int getSelectedTargetType() const;
    Q_INVOKABLE QVariantMap getSelectedTargetData() const;
    Q_INVOKABLE QString getNavigationalStatusString(uint code) const;
    Q_INVOKABLE QVariantMap getAisOwnshipData() const;
    // The console's own voyage values beside the transponder's: "dest", the name of the active
    // voyage's last waypoint, and "timeArrival", its arrival in UTC in the transponder's form
    // (day.month hour:minute); each only while known.
    Q_INVOKABLE QVariantMap getVoyageData() const;

public slots:
    QVariantMap getVisibleShipTypes() const;
    void sendDataToAisDevices();
    void openTargetDetailedInfoPage();
    void deactivateAllAisTargets();
    bool isAisAtonByMmsi(uint mmsi);

signals:
    void rendezvousInfoReceived(bool founded);

private:
    void applyRendezvousInfo(const RendezvousInfo& info);
    bool enumText(int attributeCode, int value, QString& text) const;
    std::shared_ptr<ITarget> selectedTarget() const;

    RendezvousInfo m_rendezvous;
};

} // namespace velmora::ecs::gui
