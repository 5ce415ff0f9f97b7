#pragma once

#include <QMap>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <any>
#include <vector>
#include <functional>
#include <mutex>

#include "Clients/IRadarSensorSettingsClient.h"
#include "Settings/RadarSettingKeys.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"

namespace velmora::ecs::gui {

// The console's view of the radars that the radar module drives. It caches every radar's
// settings as the module reports them through the dispatcher (radar -1 is the entry for all
// radars), sends the operator's changes back as events, and knows the current radar, the
// radar being edited and the page the radar settings area shows. The module's reports arrive
// on the dispatcher's thread and are handled on the GUI thread, in arrival order, so that the
// cache and the signals QML follows change on one thread only.
class RadarSensorSettingsModel : public QObject, public IRadarSensorSettingsClient, public settings::RadarSettingKeys {
    Q_OBJECT
    Q_PROPERTY(bool isArpaTrackerEnabled READ isArpaTrackerEnabled CONSTANT)
    Q_PROPERTY(bool isArpaTrackerAutoDetectEnabled READ isArpaTrackerAutoDetectEnabled CONSTANT)
    Q_PROPERTY(bool isQtDebugEnabled READ isQtDebugEnabled CONSTANT)
    Q_PROPERTY(QString radarSource READ radarSource WRITE setRadarSource NOTIFY radarSourceChanged)
    Q_PROPERTY(int currentRadarIndex READ currentRadarIndex WRITE setCurrentRadarIndex NOTIFY currentRadarIndexChanged)
    Q_PROPERTY(bool isEditableRadarMaster READ isEditableRadarMaster WRITE setIsEditableRadarMaster NOTIFY
                   isEditableRadarMasterChanged)
    Q_PROPERTY(bool isRadarLayerOn READ isRadarLayerOn WRITE setIsRadarLayerOn NOTIFY isRadarLayerOnChanged)
    Q_PROPERTY(bool isMasterConnected READ isMasterConnected WRITE setIsMasterConnected NOTIFY isMasterConnectedChanged)

public:
    static const QString kRadarListUrl;
    static const QVector<E_RadarSettings> keys_to_rename;

    explicit RadarSensorSettingsModel(QObject* parent = nullptr);

    void initialize() {}

    static QString key(E_RadarSettings key);
    void rename_if_need(E_RadarSettings key, QVariant& value) const;

    bool isArpaTrackerEnabled() const { return m_isArpaTrackerEnabled; }
    bool isArpaTrackerAutoDetectEnabled() const { return false; }
    bool isQtDebugEnabled() const { return false; }
    QString radarSource() const { return m_radarSource; }
    bool isEditableRadarMaster() const { return m_isEditableRadarMaster; }
    bool isMasterConnected() const { return m_isMasterConnected; }
    bool isRadarLayerOn() const override { return m_isRadarLayerOn; }
    // The handler page table: the settings page of each handler type.
    const QMap<int, QString>& handlerPages() const { return m_handlerPages; }
    QList<QMetaObject::Connection> followTransmitSetting(QObject* receiver, std::function<void()> changed) override;

public slots:
    int currentRadarIndex() const override { return m_currentRadarIndex; }
    // Reports from other threads waiting for this object's thread.
    int pendingReports() const;
    void setSetting(int id, int key, QVariant value);
    void setSetting(int key, QVariant value) override;
    QVariant getSetting(int id, int key) const;
    QVariant getSetting(int key) const override;
    QVariant getConfigs(int key) const;
    // Handlers of the radar module's events; callable from any thread.
    void setRadarSetting(RadarSettingMsg message);
    void setInfo(RadarSettingMsg message);
    void setSettingsMap(QMap<int, QVariantMap> all);
    QStringList getRadarsNames() const;
    // The radar ids of getRadarsNames, in its order: ids keep the gaps that deletions leave.
    QVariantList getRadarsIds() const;
    void editRadar(int index);
    void cancelEditing();
    void setRadarSource(QString radarSource);
    void setCurrentRadarIndex(int index);
    int getEditingRadarIndex() const { return m_editingRadarIndex; }
    void addNewRadar(int type);
    void deleteRadar(int id);
    QVariant getOscillogramm() const;
    QVariant getOscillogrammRPU() const;
    QString getRadarHandlerTypeName(int id) const;
    QString getEditingRadarHandlerTypeName() const;
    // The monitoring texts of the radar being edited: its whole reports as HTML, or one group
    // of a report as "name = value" lines.
    QString getFullVideoInfo() const;
    QString getFullChannelDiagInfo() const;
    QString getVideoInfo() const;
    QString getChannelInfo_TALVO_Video() const;
    QString getOscInfo() const;
    QString getChannelInfo() const;
    QString getChannelInfo_TALVO_Control() const;
    QString getChannelInfo_TALVO_Status() const;
    QString getChannelInfo_TALVO_StatusBC() const;
    QString getRlsInfo() const;
    QString toString(const QMap<QString, QVariant>& report) const;
    void setIsEditableRadarMaster(bool master);
    void setIsMasterConnected(bool connected);
    void setIsRadarLayerOn(bool on);

signals:
    void radarSourceChanged(QString radarSource);
    void currentRadarIndexChanged(int currentRadarIndex);
    void isEditableRadarMasterChanged(bool isEditableRadarMaster);
    void isRadarLayerOnChanged(bool isRadarLayerOn);
    void isMasterConnectedChanged(bool isMasterConnected);
    void infoChanged(int radarId, int key, QVariant value);
    void radarsListChanged();
    void settingSaved(int radarId, int radarEn, QVariant value);
    void currentRadarTypeChanged();

private:
    // What an inbox entry does: a setting value, a monitoring value, or every radar's settings.
    enum class InboxKind { Setting, Info, All };
    // True when the call runs on this object's thread; otherwise `call` joins the inbox, which
    // this object's thread works off a batch at a time. A value of a radar's key still waiting
    // is replaced by the newer one of the same kind; every radar's settings end that merging,
    // as they replace what came before them.
    bool onOwnThread(InboxKind kind, int radarId, int key, std::function<void()> call);
    Q_INVOKABLE void drainInbox();
    void send(int id, std::any payload) const;
    QVariant cached(int radarId, E_RadarSettings key) const;
    QVariantMap editedReport(E_RadarSettings report) const;

    // The radar module's reports from other threads, handed over under the mutex.
    struct InboxEntry {
        InboxKind kind;
        std::function<void()> call;
    };
    mutable std::mutex m_inboxMutex;
    std::vector<InboxEntry> m_inbox;
    // Where the waiting value of each (radar, key) stands in the inbox.
    QHash<QPair<int, int>, int> m_inboxIndex;
    QMap<int, QVariantMap> m_settings;
    QString m_radarSource = kRadarListUrl;
    int m_currentRadarIndex = -1;
    int m_editingRadarIndex = -1;
    bool m_isEditableRadarMaster = false;
    bool m_isMasterConnected = false;
    bool m_isRadarLayerOn = false;
    QMap<int, QString> m_handlerPages;
    bool m_isArpaTrackerEnabled = false;
};

} // namespace velmora::ecs::gui
