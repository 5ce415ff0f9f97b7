#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPair>
#include <QVariant>

#include "Mode/IAppMode.h"
#include "Settings/EcsSettings.h"

class QQmlContext;
class ISDKScene;

namespace velmora::ecs {

// Radar mode: the main chart scene becomes a radar display centred on the own ship, in the
// dusk palette, at one of a fixed set of radar ranges, with the chart layer and range rings
// switchable and the current radar's transmission. GUI thread only.
class RadarModeManager : public QObject, public IAppMode {
    Q_OBJECT
    Q_PROPERTY(bool isRadarModeOn READ isRadarModeOn NOTIFY isRadarModeOnChanged)
    Q_PROPERTY(bool isChartVisible READ isChartVisible WRITE setIsChartVisible NOTIFY isChartVisibleChanged)
    Q_PROPERTY(bool isRRVisible READ isRRVisible WRITE setIsRRVisible NOTIFY isRRVisibleChanged)
    Q_PROPERTY(double range READ range WRITE setRangeUnsaved NOTIFY rangeChanged)
    Q_PROPERTY(bool isTransmitEnabled READ isTransmitEnabled WRITE setIsTransmitEnabled NOTIFY
                   isTransmitEnabledChanged)

public:
    // A range in nautical miles and its reference scale (the denominator of 1 : n).
    using RangeEntry = QPair<double, int>;

    explicit RadarModeManager(QObject* parent = nullptr);

    bool initialize(QQmlContext* rootContext);

    AppModeManager::AppModeEnum type() const override { return AppModeManager::Radar; }
    bool activate() override;
    bool deactivate() override;

    int getRefScale(double range) const;
    int refScaleToScale(int refScale, double latitude) const;
    QList<RangeEntry> ranges() const { return m_ranges; }

    bool isRadarModeOn() const { return m_isRadarModeOn; }
    bool isChartVisible() const { return m_isChartVisible; }
    bool isRRVisible() const { return m_isRRVisible; }
    double range() const { return m_range; }
    bool isTransmitEnabled() const;

    void setRange(double range, bool save);
    void setIsChartVisible(bool visible);
    void setIsRRVisible(bool visible);
    void setIsTransmitEnabled(bool enabled);
    bool changeMainScenePalette();
    bool saveEcsSetting(settings::EcsSettings::E_EcsSettings key, const QVariant& value);

    Q_INVOKABLE int marginOffset() const { return m_margin; }
    Q_INVOKABLE void setRangeStep(bool next);

signals:
    void isRadarModeOnChanged();
    void isChartVisibleChanged();
    void isRRVisibleChanged();
    void rangeChanged();
    void isTransmitEnabledChanged();

private:
    // QML's writes move the scene but are not saved.
    void setRangeUnsaved(double range) { setRange(range, false); }
    ISDKScene* mainScene() const;
    // The table's range nearest to `range`.
    double nearestRange(double range) const;

    const QList<RangeEntry> m_ranges;
    const int m_margin = 10;
    double m_range = 0.0;
    bool m_isRadarModeOn = false;
    bool m_isChartVisible = false;
    bool m_isRRVisible = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace velmora::ecs
