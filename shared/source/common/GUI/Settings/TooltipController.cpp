#include "GUI/Settings/TooltipController.h"

#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

using settings::EcsSettings;

namespace {

EcsSettings* ecsSettings()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->ecsSettings() : nullptr;
}

} // namespace

TooltipController::TooltipController(QObject* parent) : QObject(parent)
{
    readSetting();
    if (EcsSettings* ecs = ecsSettings()) {
        connect(ecs, &EcsSettings::settingChanged, this, [this](EcsSettings::E_EcsSettings setting, const QVariant&) {
            if (setting == EcsSettings::SYSTEM_DISPLAY_TOOLTIPS) {
                readSetting();
            }
        });
    }

    m_texts.insert(ACK, tr("Acknowledge"));
    m_texts.insert(AIS, tr("AIS"));
    m_texts.insert(BEIDOU, tr("Satellite system BeiDou"));
    m_texts.insert(BRG, tr("Bearing"));
    m_texts.insert(CATEGORY, tr("Category"));
    m_texts.insert(CATZOC, tr("Accuracy"));
    m_texts.insert(CCRP, tr("CCRP"));
    m_texts.insert(CENTER, tr("Move chart in vessel position"));
    m_texts.insert(COG, tr("Course over ground"));
    m_texts.insert(CPA, tr("Closest point of approach"));
    m_texts.insert(C_UP, tr("CRS STAB"));
    m_texts.insert(DIST, tr("Distance"));
    m_texts.insert(DPTH, tr("Depth"));
    m_texts.insert(ENC, tr("Electronic navigational chart"));
    m_texts.insert(EVENT, tr("Event"));
    m_texts.insert(GC, tr("Great circle"));
    m_texts.insert(GLONASS, tr("GLONASS"));
    m_texts.insert(GNSS, tr("GNSS"));
    m_texts.insert(GPS, tr("GPS"));
    m_texts.insert(GROUND_CH, tr("Grounding Check"));
    m_texts.insert(HDG, tr("Heading"));
    m_texts.insert(HDOP, tr("Horizontal dilution of position"));
    m_texts.insert(H_UP, tr("Course"));
    m_texts.insert(ID, tr("Identification"));
    m_texts.insert(IMO, tr("International Maritime organization"));
    m_texts.insert(LAMBDA, tr("Time zone offset"));
    m_texts.insert(MENU, tr("Application main menu"));
    m_texts.insert(MMSI, tr("Maritime Mobile Service Identity"));
    m_texts.insert(M_ALERTS, tr("Alerts log"));
    m_texts.insert(M_ENC, tr("Charts collection"));
    m_texts.insert(M_HELP, tr("Users manual"));
    m_texts.insert(M_LOGBOOK, tr("Logbook"));
    m_texts.insert(M_MARKS, tr("Markers"));
    m_texts.insert(M_OBJ, tr("User objects"));
    m_texts.insert(M_ROUTES, tr("Routes"));
    m_texts.insert(M_SETT, tr("Settings"));
    m_texts.insert(M_SHUT, tr("Off | Reboot"));
    m_texts.insert(M_WP, tr("Gage house"));
    m_texts.insert(N_UP, tr("North"));
    m_texts.insert(OFFSET, tr("Offset"));
    m_texts.insert(PAL_DAY, tr("Palette: day"));
    m_texts.insert(PAL_DUSK, tr("Palette: dusk"));
    m_texts.insert(PAL_NIGHT, tr("Palette: night"));
    m_texts.insert(RADAR, tr("Radar"));
    m_texts.insert(RADAR_INFO, tr("Radar information"));
    m_texts.insert(RL, tr("Rhumb Line"));
    m_texts.insert(RM, tr("Relative motion"));
    m_texts.insert(RMS, tr("Root mean square"));
    m_texts.insert(ROT, tr("Speed of rotation"));
    m_texts.insert(R_UP, tr("Route leg"));
    m_texts.insert(SCAMIN, tr("SCAMIN"));
    m_texts.insert(SOG, tr("Speed over ground"));
    m_texts.insert(STND_DISP, tr("Set Standard display"));
    m_texts.insert(TCPA, tr("Time to closest point of approach"));
    m_texts.insert(TM, tr("True motion"));
    m_texts.insert(UTC, tr("Coordinated Universal Time"));
    m_texts.insert(XTD_L, tr("Port"));
    m_texts.insert(XTD_R, tr("Starboard"));
    m_texts.insert(M_ANCHOR_WATCH, tr("Anchor watch"));
    m_texts.insert(TARGETS_TABLE, tr("Targets table"));
    m_texts.insert(MOB, tr("Person overboard"));
    m_texts.insert(M_SAR, tr("Search and rescue"));
    m_texts.insert(STW, tr("Speed through water"));
    m_texts.insert(WATER_LEVEL, tr("Waterlevel"));
    m_texts.insert(WATER_AREA, tr("Water area"));
    m_texts.insert(POSITION, tr("Position"));
    m_texts.insert(BTN_INFO_OBJ, tr("Information objects"));
    m_texts.insert(BTN_CATZOC, tr("CATZOC"));
    m_texts.insert(BTN_OPER_SETTINGS, tr("Operational settings"));
    m_texts.insert(BTN_ONLY_MAP, tr("Only map"));
    m_texts.insert(BTN_DR_SETTINGS, tr("DR/Manual input settings"));
    m_texts.insert(BTN_ASN, tr("AIS Area Notice"));
    m_texts.insert(EXT_NETWORK, tr("Uncontrolled connection"));
    m_texts.insert(ENC_IN_USE, tr("ENC in use"));
    m_texts.insert(VECTOR_TRUE, tr("Ownship true vector"));
    m_texts.insert(VECTOR_RELATIVE, tr("Ownship relative vector"));
    m_texts.insert(TIME_MARK, tr("Vector time mark step"));
    m_texts.insert(VECTOR_LENGTH, tr("Vector length"));
    m_texts.insert(SAFE_DEPTH, tr("Safety depth"));
    m_texts.insert(WATER_LEVEL_ELEV, tr("Water level elevation"));
    m_texts.insert(GC_LIGHTING, tr("Navigation hazards highlight"));
    m_texts.insert(PROH_AND_RAREAS_MONITORING, tr("Prohibited areas monitoring"));
    m_texts.insert(SAFETY_COUNTUR, tr("Safety contour"));
    m_texts.insert(NAV_HAZARD, tr("Navigational hazards"));
    m_texts.insert(AIS_LAYER, tr("AIS layer"));
    m_texts.insert(AIS_FILTER, tr("AIS filter"));
    m_texts.insert(AIS_FILTER_CLASS_A, tr("AIS filter class A"));
    m_texts.insert(AIS_FILTER_CLASS_B, tr("AIS filter class B"));
    m_texts.insert(AIS_AUTOACTIVATION, tr("AIS auto activation"));
    m_texts.insert(AIS_SLEEPENG_TARGETS, tr("AIS sleeping targets"));
    m_texts.insert(AIS_ASM, tr("Application-Specific Messages"));
    m_texts.insert(CPA_FILTER, tr("CPA filter"));
    m_texts.insert(TCPA_FILTER, tr("TCPA filter"));
    m_texts.insert(M_NAVTEX, tr("NAVTEX"));
    m_texts.insert(ADD_INFO, tr("Add. info"));
    m_texts.insert(AIS_MESSAGE, tr("AIS message"));
    m_texts.insert(MASTER_BACKAP, tr("Master/Backup"));
    m_texts.insert(SAIL_MODE, tr("River/Sea mode"));
    m_texts.insert(RENDEZVOUS_BUTTON, tr("The rendezvous point is calculated"));
    m_texts.insert(WIND, tr("Wind"));
    m_texts.insert(RADAR_MODE, tr("Radar mode"));
    m_texts.insert(OBSERVATION, tr("Manual observation"));
    m_texts.insert(FIX_CHART_SCALE, tr("Fix chart scale"));
    m_texts.insert(OWNSHIP_CENTERED, tr("Centered"));
    m_texts.insert(OWNSHIP_OFF_CENTERED, tr("Off-Centered"));
    m_texts.insert(RAIM, tr("Receiver autonomous integrity monitoring"));
    m_texts.insert(ALTITUDE, tr("Altitude"));
    m_texts.insert(SOURCE, tr("Source"));
    m_texts.insert(LAT, tr("Latitude"));
    m_texts.insert(LON, tr("Longitude"));
    m_texts.insert(POSITION_ACCURACY, tr("Position accuracy"));
    m_texts.insert(RADAR_CONTROLS_RADAR_ACTIVITY, tr("Radar transmission"));
    m_texts.insert(RADAR_CONTROLS_CHART_VISIBILITY, tr("Chart visibility"));
    m_texts.insert(RADAR_CONTROLS_RANGE_RINGS_VISIBILITY, tr("Range rings visibility"));
    m_texts.insert(UKC, tr("Under keel clearance"));
}

void TooltipController::readSetting()
{
    EcsSettings* ecs = ecsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "ecsSettings is nullptr";
        return;
    }
    setEnabled(ecs->getSetting(EcsSettings::SYSTEM_DISPLAY_TOOLTIPS).toBool());
}

QString TooltipController::getAbbrevStr(Abbreviation abbreviation) const
{
    const int value = static_cast<int>(abbreviation);
    if (value < ACK || value > UKC) {
        return {};
    }
    return m_texts.value(abbreviation);
}

void TooltipController::setEnabled(bool enabled)
{
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    emit enabledChanged();
}

} // namespace velmora::ecs::gui
