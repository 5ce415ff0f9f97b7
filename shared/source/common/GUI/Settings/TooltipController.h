#pragma once

#include <QMap>
#include <QObject>
#include <QString>

namespace velmora::ecs::gui {

// The spelled-out texts of the abbreviations and icon buttons of the console's panels, and
// whether they are shown as tooltips (the user's setting, followed while the module runs).
// GUI thread only.
class TooltipController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)

public:
    // A fixed underlying type: QML may hand in any int, and -1 must stay -1.
    enum Abbreviation : int {
        ACK = 0,
        AIS = 1,
        BEIDOU = 2,
        BRG = 3,
        CATEGORY = 4,
        CATZOC = 5,
        CCRP = 6,
        CENTER = 7,
        COG = 8,
        CPA = 9,
        C_UP = 10,
        DIST = 11,
        DPTH = 12,
        ENC = 13,
        EVENT = 14,
        GC = 15,
        GLONASS = 16,
        GNSS = 17,
        GPS = 18,
        GROUND_CH = 19,
        HDG = 20,
        HDOP = 21,
        H_UP = 22,
        ID = 23,
        IMO = 24,
        LAMBDA = 25,
        MENU = 26,
        MMSI = 27,
        M_ALERTS = 28,
        M_ENC = 29,
        M_HELP = 30,
        M_LOGBOOK = 31,
        M_MARKS = 32,
        M_OBJ = 33,
        M_ROUTES = 34,
        M_SETT = 35,
        M_SHUT = 36,
        M_WP = 37,
        N_UP = 38,
        OFFSET = 39,
        PAL_DAY = 40,
        PAL_DUSK = 41,
        PAL_NIGHT = 42,
        RADAR = 43,
        RADAR_INFO = 44,
        RL = 45,
        RM = 46,
        RMS = 47,
        ROT = 48,
        R_UP = 49,
        SCAMIN = 50,
        SOG = 51,
        STND_DISP = 52,
        TCPA = 53,
        TM = 54,
        UTC = 55,
        XTD_L = 56,
        XTD_R = 57,
        M_ANCHOR_WATCH = 58,
        TARGETS_TABLE = 59,
        MOB = 60,
        M_SAR = 61,
        STW = 62,
        WATER_LEVEL = 63,
        WATER_AREA = 64,
        POSITION = 65,
        BTN_INFO_OBJ = 66,
        BTN_CATZOC = 67,
        BTN_OPER_SETTINGS = 68,
        BTN_ONLY_MAP = 69,
        BTN_DR_SETTINGS = 70,
        BTN_ASN = 71,
        EXT_NETWORK = 72,
        ENC_IN_USE = 73,
        VECTOR_TRUE = 74,
        VECTOR_RELATIVE = 75,
        TIME_MARK = 76,
        VECTOR_LENGTH = 77,
        SAFE_DEPTH = 78,
        WATER_LEVEL_ELEV = 79,
        GC_LIGHTING = 80,
        PROH_AND_RAREAS_MONITORING = 81,
        SAFETY_COUNTUR = 82,
        NAV_HAZARD = 83,
        AIS_LAYER = 84,
        AIS_FILTER = 85,
        AIS_FILTER_CLASS_A = 86,
        AIS_FILTER_CLASS_B = 87,
        AIS_AUTOACTIVATION = 88,
        AIS_SLEEPENG_TARGETS = 89,
        AIS_ASM = 90,
        CPA_FILTER = 91,
        TCPA_FILTER = 92,
        M_NAVTEX = 93,
        ADD_INFO = 94,
        AIS_MESSAGE = 95,
        MASTER_BACKAP = 96,
        SAIL_MODE = 97,
        RENDEZVOUS_BUTTON = 98,
        WIND = 99,
        RADAR_MODE = 100,
        OBSERVATION = 101,
        FIX_CHART_SCALE = 102,
        OWNSHIP_CENTERED = 103,
        OWNSHIP_OFF_CENTERED = 104,
        RAIM = 105,
        ALTITUDE = 106,
        SOURCE = 107,
        LAT = 108,
        LON = 109,
        POSITION_ACCURACY = 110,
        RADAR_CONTROLS_RADAR_ACTIVITY = 111,
        RADAR_CONTROLS_CHART_VISIBILITY = 112,
        RADAR_CONTROLS_RANGE_RINGS_VISIBILITY = 113,
        UKC = 114,
        LAST_ITEM = 115
    };
    Q_ENUM(Abbreviation)

    explicit TooltipController(QObject* parent = nullptr);

    // Empty for a value without a text (negative, LAST_ITEM or beyond).
    Q_INVOKABLE QString getAbbrevStr(velmora::ecs::gui::TooltipController::Abbreviation abbreviation) const;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

signals:
    void enabledChanged();

private:
    void readSetting();

    bool m_enabled = false;
    QMap<Abbreviation, QString> m_texts;
};

} // namespace velmora::ecs::gui
