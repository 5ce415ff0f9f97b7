/*
 * Declares the keys, properties and signals through which QML and C++ reach the grounding check
 * values. A key's number is its identity: the base hands it over as an int, and allOn walks
 * consecutive numbers to judge a group. Single values travel through getSetting, setSetting and
 * settingChanged, while the two group flags are properties with signals of their own.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include "Settings/SettingsFile.h"

namespace velmora::ecs::settings {

// The settings of the grounding check in "groundingCheck.json": alert priority, drawing,
// shape and reach of the area checked ahead, the zone-of-confidence widening and twenty
// hazard filters. Two summary flags tell whether every filter of the special-areas group and
// of the user-areas group is on.
class GroundingCheckSettings : public SettingsFile {
    Q_OBJECT
    Q_PROPERTY(bool specalAreasFullCheck READ specalAreasFullCheck WRITE setSpecalAreasFullCheck NOTIFY
                   specalAreasFullCheckChanged)
    Q_PROPERTY(bool userAreaFullCheck READ userAreaFullCheck WRITE setUserAreaFullCheck NOTIFY
                   userAreaFullCheckChanged)
public:
    // The numbers run from 0 without gaps, so LENGTH (33) equals the count of the entries before
    // it. Moving an entry changes its number and can move it into or out of a filter group.
    enum E_GroundingCheckSettings {
        ALERT_PRIORITY = 0,
        DRAW_SECTOR,
        DRAW_CHECK_ZONE,
        DRAW_ALERT_BEAMS,
        GUARD_ZONE_ANGLE,
        DISTANCE_TYPE,
        DISTANCE_TIME_VALUE,
        DISTANCE_LENGTH_VALUE,
        ALERT_USE_CATZOC,
        ALERT_USE_CATZOC_MANUAL_INPUT,
        ALERT_CATZOC_MANUAL_INPUT_VALUE,
        // A marker at 11; the twenty filters follow at 12 to 31, and FILTER_END closes them at 32.
        FILTER_BEGIN,
        FILTER_NAVIGATIONAL_HAZARDS,
        FILTER_AREAS_WITH_SPECIAL_CONDITIONS,
        // Start of the special-areas group, 14 to 25. A key inserted inside this stretch also
        // counts towards specalAreasFullCheck.
        FILTER_ANCHORAGE_AREA,
        FILTER_CAUTION_AREA,
        FILTER_MILLITARY_PRACTICE_AREA,
        FILTER_MARINE_FARM_CULTURE,
        FILTER_SEA_PLANE_LANDING_AREA,
        FILTER_INSHORE_TRAFFIC_ZONE,
        FILTER_OFFSHORE_PRODUCTION_AREA,
        FILTER_RESTRICTED_AREA,
        FILTER_AREAS_TO_BE_AVIODED,
        FILTER_PARTICULARLY_SENSITIVE_SEA_AREA,
        FILTER_SUBMARINE_TRANSIT_LANE,
        FILTER_TRAFFIC_SEPARATION_ZONE,
        // This key and the next, 26 and 27, lie between the two groups and affect neither flag.
        FILTER_SAFETY_CONTOUR,
        FILTER_USER_DEFINED_AREAS_FOR_WHICH_SPECIAL_CONDITION_EXIST,
        // Start of the user-areas group, 28 to 31, summed up in userAreaFullCheck.
        FILTER_INFORMATION_AREAS,
        FILTER_PROTECTED_AREAS,
        FILTER_SHIP_ROUTING_SYSTEMS_AND_FERRY_ROUTES,
        FILTER_MISCELLANEOUS,
        FILTER_END,
        LENGTH
    };
    Q_ENUM(E_GroundingCheckSettings)

    explicit GroundingCheckSettings(const QString& directory, QObject* parent = nullptr);

    Q_INVOKABLE QVariant getSetting(E_GroundingCheckSettings setting) const;
    Q_INVOKABLE void setSetting(E_GroundingCheckSettings setting, QVariant value, bool save = true);

    bool specalAreasFullCheck() const;
    bool userAreaFullCheck() const;

public slots:
    // Changes the flag alone and leaves the filter keys as they are; the next recomputation
    // overwrites it.
    void setSpecalAreasFullCheck(bool specalAreasFullCheck);
    void setUserAreaFullCheck(bool userAreaFullCheck);
    // Recomputes both flags from the filter keys.
    void calcSpecialAndUserAreasChecked();

signals:
    void settingChanged(E_GroundingCheckSettings setting, QVariant value);
    void specalAreasFullCheckChanged(bool specalAreasFullCheck);
    void userAreaFullCheckChanged(bool userAreaFullCheck);

protected:
    void notifySettingChanged(int key, const QVariant& value) override;
    void afterLoad() override;

private:
    bool allOn(E_GroundingCheckSettings first, E_GroundingCheckSettings last) const;

    bool m_specalAreasFullCheck = false;
    bool m_userAreaFullCheck = false;
};

} // namespace velmora::ecs::settings
