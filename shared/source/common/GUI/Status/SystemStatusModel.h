#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

#include "Settings/ChartSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/TargetsSettings.h"
#include "Settings/VesselSettings.h"
#include "utils/BurstCall.h"

namespace velmora::ecs::utils {
class TimeSource;
}

namespace velmora::ecs::gui {

// The console's status indications for the indication bars, the chart's scale box and the
// status widget, with the permanent messages that belong to them.
//
// Lives on the GUI thread. The scene-information job (a pool thread) and the alert changes
// (the dispatcher's thread) call in from elsewhere; their values are applied on the GUI thread,
// so the properties and the messages model are only touched there.
class SystemStatusModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAlertsSilenced READ isAlertsSilenced WRITE setIsAlertsSilenced NOTIFY isAlertsSilencedChanged)
    Q_PROPERTY(bool isENCTimeConditional READ isENCTimeConditional WRITE setIsENCTimeConditional NOTIFY
                   isENCTimeConditionalChanged)
    Q_PROPERTY(bool isEncUnderOwnshipOfficial READ isEncUnderOwnshipOfficial WRITE setIsEncUnderOwnshipOfficial NOTIFY
                   isEncUnderOwnshipOfficialChanged)
    Q_PROPERTY(bool isAisFilterEnabled READ isAisFilterEnabled WRITE setIsAisFilterEnabled NOTIFY
                   isAisFilterEnabledChanged)
    Q_PROPERTY(bool filterAisClassA READ filterAisClassA WRITE setFilterAisClassA NOTIFY filterAisClassAChanged)
    Q_PROPERTY(bool filterAisClassB READ filterAisClassB WRITE setFilterAisClassB NOTIFY filterAisClassBChanged)
    Q_PROPERTY(double filterAisCPA READ filterAisCPA WRITE setFilterAisCPA NOTIFY filterAisCPAChanged)
    Q_PROPERTY(double filterAisTCPA READ filterAisTCPA WRITE setFilterAisTCPA NOTIFY filterAisTCPAChanged)
    Q_PROPERTY(bool isFilterCPAEnabled READ isFilterCPAEnabled WRITE setIsFilterCPAEnabled NOTIFY
                   isFilterCPAEnabledChanged)
    Q_PROPERTY(bool isFilterTCPAEnabled READ isFilterTCPAEnabled WRITE setIsFilterTCPAEnabled NOTIFY
                   isFilterTCPAEnabledChanged)
    Q_PROPERTY(QString isBetterScaleAvailableInfo READ isBetterScaleAvailableInfo WRITE setIsBetterScaleAvailableInfo
                   NOTIFY isBetterScaleAvailableInfoChanged)
    Q_PROPERTY(QString overScaledInfo READ overScaledInfo WRITE setOverScaledInfo NOTIFY overScaledInfoChanged)
    Q_PROPERTY(QString sse25EncName READ sse25EncName WRITE setSse25EncName NOTIFY sse25EncNameChanged)
    Q_PROPERTY(QString sse27EncName READ sse27EncName WRITE setSse27EncName NOTIFY sse27EncNameChanged)
    Q_PROPERTY(bool isAisAutoActivationEnabled READ isAisAutoActivationEnabled WRITE setIsAisAutoActivationEnabled
                   NOTIFY isAisAutoActivationEnabledChanged)
    Q_PROPERTY(bool isAisShowSleepingTargetsEnabled READ isAisShowSleepingTargetsEnabled WRITE
                   setIsAisShowSleepingTargetsEnabled NOTIFY isAisShowSleepingTargetsEnabledChanged)
    Q_PROPERTY(bool isAisASMFullShow READ isAisASMFullShow WRITE setIsAisASMFullShow NOTIFY isAisASMFullShowChanged)
    Q_PROPERTY(QVariantList isAnchorWatchEnabled READ isAnchorWatchEnabled WRITE setIsAnchorWatchEnabled NOTIFY
                   isAnchorWatchEnabledChanged)
    Q_PROPERTY(bool isMaster READ isMaster WRITE setIsMaster NOTIFY isMasterChanged)
    Q_PROPERTY(QString encInUse READ encInUse WRITE setEncInUse NOTIFY encInUseChanged)
    Q_PROPERTY(bool isScreenLatAbove85 READ isScreenLatAbove85 WRITE setIsScreenLatAbove85 NOTIFY
                   isScreenLatAbove85Changed)
    Q_PROPERTY(bool filterAtons READ filterAtons WRITE setFilterAtons NOTIFY filterAtonsChanged)

public:
    explicit SystemStatusModel(QObject* parent = nullptr);
    ~SystemStatusModel() override;

    // Where today's date comes from; the system clock by default. Must outlive the model.
    void setTimeSource(utils::TimeSource* source);

    bool initialize();

    bool isAlertsSilenced() const { return m_isAlertsSilenced; }
    bool isENCTimeConditional() const { return m_isENCTimeConditional; }
    bool isEncUnderOwnshipOfficial() const { return m_isEncUnderOwnshipOfficial; }
    bool isAisFilterEnabled() const { return m_isAisFilterEnabled; }
    bool filterAisClassA() const { return m_filterAisClassA; }
    bool filterAisClassB() const { return m_filterAisClassB; }
    double filterAisCPA() const { return m_filterAisCPA; }
    double filterAisTCPA() const { return m_filterAisTCPA; }
    bool isFilterCPAEnabled() const { return m_isFilterCPAEnabled; }
    bool isFilterTCPAEnabled() const { return m_isFilterTCPAEnabled; }
    QString isBetterScaleAvailableInfo() const { return m_isBetterScaleAvailableInfo; }
    QString overScaledInfo() const { return m_overScaledInfo; }
    QString sse25EncName() const { return m_sse25EncName; }
    QString sse27EncName() const { return m_sse27EncName; }
    bool isAisAutoActivationEnabled() const { return m_isAisAutoActivationEnabled; }
    bool isAisShowSleepingTargetsEnabled() const { return m_isAisShowSleepingTargetsEnabled; }
    bool isAisASMFullShow() const { return m_isAisASMFullShow; }
    QVariantList isAnchorWatchEnabled() const { return m_isAnchorWatchEnabled; }
    bool isMaster() const { return m_isMaster; }
    QString encInUse() const { return m_encInUse; }
    bool isScreenLatAbove85() const { return m_isScreenLatAbove85; }
    bool filterAtons() const { return m_filterAtons; }

    void setIsAisAutoActivationEnabled(bool value);
    void setIsAisShowSleepingTargetsEnabled(bool value);
    void setIsAisASMFullShow(bool value);
    // From the scene-information job, any thread.
    void setIsScreenLatAbove85(bool value);
    void setBetterScaleInfo(bool available, const QString& cellName, int scale);
    void setOverScaleInfo(bool overscaled, double factor);

    // Every alert change (the router, the dispatcher's thread): follows the silence state.
    void alertsChanged();

    void checkLayers();
    void checkASM();
    void calcIsAtonsFilter();
    void checkWlInitialized();
    void checkSafetyDepth();
    void checkOwnshipInitialized();
    bool isEncsTimeConditional() const;

public slots:
    void setIsAlertsSilenced(bool value);
    void setIsENCTimeConditional(bool value);
    // From the scene-information job as well, any thread.
    void setIsEncUnderOwnshipOfficial(bool value);
    void setIsAisFilterEnabled(bool value);
    void setFilterAisClassA(bool value);
    void setFilterAisClassB(bool value);
    void setFilterAisCPA(double value);
    void setFilterAisTCPA(double value);
    void setIsFilterCPAEnabled(bool value);
    void setIsFilterTCPAEnabled(bool value);
    void setIsBetterScaleAvailableInfo(const QString& value);
    void setOverScaledInfo(const QString& value);
    void setSse25EncName(const QString& value);
    void setSse27EncName(const QString& value);
    void setIsAnchorWatchEnabled(const QVariantList& value);
    void setIsMaster(bool value);
    void setEncInUse(const QString& value);
    void setFilterAtons(bool value);
    // Declared for the QML face; the river mode has no indication of its own yet.
    void setRiverMode(bool value);

signals:
    void isAlertsSilencedChanged(bool value);
    void isENCTimeConditionalChanged(bool value);
    void isEncUnderOwnshipOfficialChanged(bool value);
    void isAisFilterEnabledChanged(bool value);
    void filterAisClassAChanged(bool value);
    void filterAisClassBChanged(bool value);
    void filterAisCPAChanged(double value);
    void filterAisTCPAChanged(double value);
    void isFilterCPAEnabledChanged(bool value);
    void isFilterTCPAEnabledChanged(bool value);
    void isBetterScaleAvailableInfoChanged(const QString& value);
    void overScaledInfoChanged(const QString& value);
    void sse25EncNameChanged(const QString& value);
    void sse27EncNameChanged(const QString& value);
    void isAisAutoActivationEnabledChanged();
    void isAisShowSleepingTargetsEnabledChanged();
    void isAisASMFullShowChanged();
    void isAnchorWatchEnabledChanged();
    void isMasterChanged(bool value);
    void encInUseChanged(const QString& value);
    void isScreenLatAbove85Changed(bool value);
    void filterAtonsChanged(bool value);
    void RiverModeChanged(bool value);

private:
    void runOnGuiThread(std::function<void()> call);
    void showMessage(const QString& key, const QString& text, bool shown);
    void onTargetsSetting(settings::TargetsSettings::E_TargetsSettings key, const QVariant& value);
    void onAisDisplaySetting(settings::ChartSettings::E_ChartSettings key, const QVariant& value);
    void onChartDisplaySetting(settings::ChartSettings::E_ChartSettings key);
    void onEcsSetting(settings::EcsSettings::E_EcsSettings key);
    void onHeadingChanged();

    utils::TimeSource* m_time = nullptr;

    bool m_isAlertsSilenced = false;
    bool m_isENCTimeConditional = false;
    bool m_isEncUnderOwnshipOfficial = true;
    bool m_isAisFilterEnabled = false;
    bool m_filterAisClassA = false;
    bool m_filterAisClassB = false;
    double m_filterAisCPA = 0.0;
    double m_filterAisTCPA = 0.0;
    bool m_isFilterCPAEnabled = false;
    bool m_isFilterTCPAEnabled = false;
    QString m_isBetterScaleAvailableInfo;
    QString m_overScaledInfo;
    QString m_sse25EncName;
    QString m_sse27EncName;
    bool m_isAisAutoActivationEnabled = false;
    bool m_isAisShowSleepingTargetsEnabled = false;
    bool m_isAisASMFullShow = false;
    QVariantList m_isAnchorWatchEnabled{false, false};
    bool m_isMaster = false;
    QString m_encInUse;
    bool m_isScreenLatAbove85 = false;
    bool m_filterAtons = false;
    // The heading is read as it stands: the dispatcher's headings run the check once per burst.
    utils::BurstCall m_headingBurst{this, [this] { onHeadingChanged(); }};
};

} // namespace velmora::ecs::gui
