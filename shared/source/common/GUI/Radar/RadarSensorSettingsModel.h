#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <any>
#include <deque>
#include <functional>
#include <mutex>

#include "Clients/IRadarSensorSettingsClient.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"

namespace velmora::ecs::gui {

// The console's view of the radars that the radar module drives. It caches every radar's
// settings as the module reports them through the dispatcher (radar -1 is the entry for all
// radars), sends the operator's changes back as events, and knows the current radar, the
// radar being edited and the page the radar settings area shows. The module's reports arrive
// on the dispatcher's thread and are handled on the GUI thread, in arrival order, so that the
// cache and the signals QML follows change on one thread only.
class RadarSensorSettingsModel : public QObject, public IRadarSensorSettingsClient {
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
    enum E_RadarSettings {
        UNDEF_PARAM = 0,
        FIRST_PARAM = 1000,
        AllDestroy = 1001,
        OverlayOn = 1002,
        OwnshipPositioningEnabled = 1003,
        RadarHandlerType_list = 1004,
        RadarList = 1005,
        RadarCurrentId = 1006,
        SW_FilterMode_list = 1007,
        SW_FilterShowComponent_list = 1008,
        SW_FilterIR_list = 1009,
        RadarVideoTest_list = 1010,
        Radar_BearingPPR_list = 1011,
        SW_VideoBuffer_SectorsNum_list = 1012,
        SW_VideoBuffer_SectorsLenMax_list = 1013,
        OVERLAY_SETTINGS_BEGIN = 1014,
        CHANNEL_REJECTED = 1015,
        RadarId = 1016,
        RadarHandlerType = 1017,
        RadarHandlerType_id = 1018,
        RadarVideoTest_id = 1019,
        RadarAntennaPos_X = 1020,
        RadarAntennaPos_Y = 1021,
        RadarAdjust_Angle = 1022,
        RadarAdjust_Distance = 1023,
        RadarAdjust_DistancePresentation = 1024,
        DisplayedName = 1025,
        OverlayUpdateFrequencyHz = 1026,
        Device_Reconnect = 1027,
        ColorScheme = 1028,
        ColorOpacity = 1029,
        ColorBrightness = 1030,
        ColorContrast = 1031,
        FilterGain = 1032,
        FilterAutoGain = 1033,
        FilterRain = 1034,
        FilterSea = 1035,
        FilterAutoSea = 1036,
        FilterIR_On = 1037,
        SW_FilterShowComponent_id = 1038,
        SW_FilterMode_id = 1039,
        SW_FilterMainBang = 1040,
        SW_FilterS2S = 1041,
        SW_FilterIR_id = 1042,
        SW_FilterPreStc = 1043,
        SW_FilterPreStcDistNm = 1044,
        SW_FilterPreStcForce = 1045,
        VideoChannelDiagnosticReport = 1046,
        ControlChannelDiagnosticReport = 1047,
        Radar_BearingPPR_id = 1048,
        Radar_BearingPPR = 1049,
        HW_Master = 1050,
        HW_ControlEstablished = 1051,
        RadarVideoAlarmFlags = 1052,
        RangeNm = 1053,
        RangeUp = 1054,
        RangeDown = 1055,
        RangeUpEnabled = 1056,
        RangeDownEnabled = 1057,
        RangeNm_list = 1058,
        RangeNm_id = 1059,
        RadarPulse_list = 1060,
        RadarPulse_id = 1061,
        RadarPulseUp = 1062,
        RadarPulseDown = 1063,
        RadarPulseUpEnabled = 1064,
        RadarPulseDownEnabled = 1065,
        BlankSectorEnable = 1066,
        BlankSectorStart = 1067,
        BlankSectorWidth = 1068,
        BlankSectorEnable2 = 1069,
        BlankSectorStart2 = 1070,
        BlankSectorWidth2 = 1071,
        SW_BearingAdjust = 1072,
        SW_DistanceAdjust = 1073,
        SW_VideoBuffer_SectorsNum_id = 1074,
        SW_VideoBuffer_SectorsLenMax_id = 1075,
        SW_VideoBuffer_SectorsNum = 1076,
        SW_VideoBuffer_SectorsLenMax = 1077,
        RIB6_Connect_Control_IP = 1078,
        RIB6_Connect_Control_IP2 = 1079,
        RIB6_Connect_Control_Port = 1080,
        RIB6_Connect_Video_IP = 1081,
        RIB6_Connect_Video_IP2 = 1082,
        RIB6_Connect_Video_Port = 1083,
        RIB6_Connect_Info_IP = 1084,
        RIB6_Connect_Info_IP2 = 1085,
        RIB6_Connect_Info_Port = 1086,
        RIB6_Simulation = 1087,
        RIB6_BearingOffset = 1088,
        RIB6_DistanceOffset = 1089,
        RIB6_VideoPolarity = 1090,
        RIB6_TriggerEdge = 1091,
        RIB6_HeadingEdge = 1092,
        RIB6_BearingEdge = 1093,
        RIB6_TriggerThrs = 1094,
        RIB6_HeadingThrs = 1095,
        RIB6_BearingThrs = 1096,
        RIB6_VideoPrescaler = 1097,
        RIB6_VideoADCref = 1098,
        RIB6_VideoOffset = 1099,
        RIB6_IR = 1100,
        RPU_Connect_Control_IP = 1101,
        RPU_Connect_Control_Port = 1102,
        RPU_Connect_DataDest_Port = 1103,
        RPU_Connect_OscilDest_Port = 1104,
        RPU_PulseMap_SP_TriggerPRF = 1105,
        RPU_PulseMap_SP_Pulse_id = 1106,
        RPU_PulseMap_MP_TriggerPRF = 1107,
        RPU_PulseMap_MP_Pulse_id = 1108,
        RPU_PulseMap_LP_TriggerPRF = 1109,
        RPU_PulseMap_LP_Pulse_id = 1110,
        RPU_Info_AntennaRPM = 1111,
        RPU_Info_TriggerPeriod = 1112,
        RPU_Info_TriggerPRF = 1113,
        RPU_Info_BearingsPPR = 1114,
        RPU_Info_LinesNPR = 1115,
        RPU_Info_Alert_Video = 1116,
        RPU_Info_Alert_Heading = 1117,
        RPU_Info_Alert_Bearing = 1118,
        RPU_Info_Alert_Trigger = 1119,
        RPU_BearingOffset = 1120,
        RPU_DistanceOffset = 1121,
        RPU_AutoTriggerDecimation = 1122,
        RPU_ApplyDeviceRegistersAsSettings_Cmd = 1123,
        RPU_ApplyDeviceRegistersAsSettingsByMasterOn_Flag = 1124,
        RPU_SaveDeviceRegistersByMasterOff_Flag = 1125,
        RPU_Reset = 1126,
        RPU_Save = 1127,
        RPU_Video_SectorsNum = 1128,
        RPU_Video_SectorsNum_list = 1129,
        RPU_Video_SectorsNum_id = 1130,
        RPU_Video_SectorLen = 1131,
        RPU_Video_SectorLen_list = 1132,
        RPU_Video_SectorLen_id = 1133,
        RPU_REG_FIRST = 1134,
        RPU_REG00_Composite_osc_full_composite_signal = RPU_REG_FIRST,
        RPU_REG00_Composite_decoder_mode_id = 1135,
        RPU_REG00_Composite_decoder_mode_list = 1136,
        RPU_REG00_Composite_trigger_decode_threshold = 1137,
        RPU_REG00_Composite_bearing_decode_threshold = 1138,
        RPU_REG00_Composite_atlas_dataheader_threshold = 1139,
        RPU_REG04_signal_id = 1140,
        RPU_REG04_signal_list = 1141,
        RPU_REG04_video_polarity_negative = 1142,
        RPU_REG04_dup_bearings_mode = 1143,
        RPU_REG04_off_indicators = 1144,
        RPU_REG04_video_50_75_Om = 1145,
        RPU_REG04_bearings_divider_id = 1146,
        RPU_REG04_bearings_divider_list = 1147,
        RPU_REG04_timer_decimation_id = 1148,
        RPU_REG04_timer_decimation_list = 1149,
        RPU_REG04_video_attenuator_id = 1150,
        RPU_REG04_video_attenuator_list = 1151,
        RPU_REG1C_async_clutter = 1152,
        RPU_REG1C_filter_HF = 1153,
        RPU_REG1C_farzone_aperture_id = 1154,
        RPU_REG1C_farzone_aperture_list = 1155,
        RPU_REG1C_auto_sea = 1156,
        RPU_REG1C_noise_filter_block = 1157,
        RPU_REG1C_trigger_decimation_id = 1158,
        RPU_REG1C_trigger_decimation_list = 1159,
        RPU_REG1C_noise_filter_on = 1160,
        RPU_REG1C_auto_azimutal_smoothing_mean_on = 1161,
        RPU_REG1C_auto_azimutal_smoothing_noise_on = 1162,
        RPU_REG14_bits_mode_id = 1163,
        RPU_REG14_bits_mode_list = 1164,
        RPU_REG14_heading_filter_id = 1165,
        RPU_REG14_heading_filter_list = 1166,
        RPU_REG14_heading_polarity_neg = 1167,
        RPU_REG14_bearing_filter_id = 1168,
        RPU_REG14_bearing_filter_list = 1169,
        RPU_REG14_bearing_polarity_neg = 1170,
        RPU_REG14_trigger_filter_id = 1171,
        RPU_REG14_trigger_filter_list = 1172,
        RPU_REG14_trigger_polarity_neg = 1173,
        RPU_REG14_rain_filter_on = 1174,
        RPU_REG14_pulse_average_id = 1175,
        RPU_REG14_pulse_average_list = 1176,
        RPU_REG14_aperture_id = 1177,
        RPU_REG14_aperture_list = 1178,
        RPU_REG14_clutter_estimation_polarity_pos = 1179,
        RPU_REG14_oscill_nearzone = 1180,
        RPU_REG14_nearzone_thresholds_compression = 1181,
        RPU_REG18_RAM_DefaultThreshold_low = 1182,
        RPU_REG18_RAM_DefaultThreshold_mid = 1183,
        RPU_REG18_RAM_DefaultThreshold_hi = 1184,
        RPU_REG28_AutoThreshold_delta_mid_min = 1185,
        RPU_REG28_AutoThreshold_delta_hi_min = 1186,
        RPU_REG28_AutoThreshold_koef_noise_estimation = 1187,
        RPU_REG28_AutoThreshold_nearzone_aperture_id = 1188,
        RPU_REG28_AutoThreshold_nearzone_aperture_list = 1189,
        RPU_REG28_AutoThreshold_search_nearzone = 1190,
        RPU_REG28_AutoThreshold_blacklevel_compensation_on = 1191,
        RPU_REG28_AutoThreshold_nearzone_signal_limit_on = 1192,
        RPU_REG28_AutoThreshold_nearzone_thresholds_limit_on = 1193,
        RPU_REG28_AutoThreshold_farzone_thresholds_limit_on = 1194,
        RPU_RAM_StcDistNm = 1195,
        RPU_RAM_StcForce = 1196,
        RPU_REG_END = 1197,
        TALVO_FIRST = 1198,
        TALVO_dev_name = 1199,
        TALVO_Connect_MAC = 1200,
        TALVO_Connect_Control_IP = 1201,
        TALVO_Connect_Master_IP = 1202,
        TALVO_Connect_Gateway_IP = 1203,
        TALVO_Connect_Mask_IP = 1204,
        TALVO_Connect_ApplyConfig = 1205,
        TALVO_Connect_Config_Port = 1206,
        TALVO_Connect_Control_Port = 1207,
        TALVO_Connect_Status_Port = 1208,
        TALVO_Connect_StatusBroadcast_Port = 1209,
        TALVO_Connect_Video_Port = 1210,
        TALVO_type_info = 1211,
        TALVO_BearingOffset = 1212,
        TALVO_DistanceOffset = 1213,
        TALVO_transmit = 1214,
        TALVO_motor = 1215,
        TALVO_pulse_id = 1216,
        TALVO_pulse_list = 1217,
        TALVO_interference_rejection_id = 1218,
        TALVO_interference_rejection_list = 1219,
        TALVO_noise_supression = 1220,
        TALVO_autotune_on = 1221,
        TALVO_autotune_mode_id = 1222,
        TALVO_autotune_mode_list = 1223,
        TALVO_manual_tune = 1224,
        TALVO_autotune_tuning_sp = 1225,
        TALVO_autotune_tuning_mp = 1226,
        TALVO_autotune_tuning_lp = 1227,
        TALVO_echo_strength = 1228,
        TALVO_mainbang_supression = 1229,
        TALVO_simulator_mode = 1230,
        TALVO_zoom_mode = 1231,
        TALVO_stc_level_id = 1232,
        TALVO_stc_level_list = 1233,
        TALVO_adc_buffer_len = 1234,
        TALVO_adc_voltage_id = 1235,
        TALVO_adc_voltage_list = 1236,
        TALVO_simulation_scene_id = 1237,
        TALVO_simulation_scene_list = 1238,
        TALVO_get_version = 1239,
        TALVO_reset = 1240,
        TALVO_Info_AntennaRPM = 1241,
        TALVO_Info_LinesNPR = 1242,
        TALVO_Info_TuneIndicator = 1243,
        TALVO_Range_OffCenterFactor = 1244,
        TALVO_END = 1245,
        END_OVERLAY_SETTINGS = 1246,
        OscillogramData = 1247,
        OscillogramDataRPU = 1248,
        OscillogramUpdate = 1249,
        OscillogramUpdateRPU = 1250,
        NmeaMsg = 1251,
        HandlerIsInitialized = 1252,
        SettingsReset = 1253,
        ARPA_Tracking_ON = 1254,
        ARPA_Tracker_StatusReport = 1255,
        ARPA_UpdatedTargets = 1256,
        ARPA_TrackedTargetsNum = 1257,
        ARPA_DetectedSpotsNum = 1258,
        ARPA_ClickedPosInfo_Mode_list = 1259,
        ARPA_ClickedPosInfo_Mode_id = 1260,
        ARPA_ClickedPosInfo = 1261,
        ARPA_TargetCancelById = 1262,
        ARPA_TargetsLimit = 1263,
        ARPA_AllowAutoAcquisition = 1264,
        ARPA_AllowAisActivationRadiusAsAcqZone = 1265,
        ARPA_OUT_IP = 1266,
        ARPA_OUT_UdpPort = 1267,
        SW_FilterARPA_Gain = 1268,
        SW_FilterARPA_Rain = 1269,
        SW_FilterARPA_Sea = 1270,
        SW_FilterARPA_S2S = 1271,
        SW_FilterARPA_TargetLenMax = 1272,
        SW_FilterARPA_PulseWidth = 1273,
        ARPA_GainAuto = 1274,
        ARPA_SeaAuto = 1275,
        Connect_Video_IP = 1276,
        Connect_Video_Port = 1277,
        Connect_Type = 1278,
        LAST_PARAM = 1279,
    };
    Q_ENUM(E_RadarSettings)

    enum E_RadarHandlers {
        HandlerDemo = 0,
        HandlerRTE,
        HandlerRib6,
        HandlerRPU1_3,
        HandlerTALVO_TKR_1006,
        HandlerTALVO_TKR_1007,
        HandlerTALVO_TKR_1009,
        HandlerTALVO_TKR_4001,
        HandlerTALVO_TKR_3002,
        HandlerTALVO_TKR_5002,
        HandlerAsterix240
    };
    Q_ENUM(E_RadarHandlers)

    enum E_RadarVideoFilters {
        RadarVideo_OFF = 0,
        RadarVideo_RAW = 1,
        RadarVideoFilter_CFAR = 2,
        RadarVideoFilter_First = RadarVideoFilter_CFAR,
        RadarVideoFilter_Default = RadarVideoFilter_CFAR,
        RadarVideoFilters_COUNT = 3
    };
    Q_ENUM(E_RadarVideoFilters)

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

public slots:
    int currentRadarIndex() const { return m_currentRadarIndex; }
    void setSetting(int id, int key, QVariant value);
    void setSetting(int key, QVariant value);
    QVariant getSetting(int id, int key) const;
    QVariant getSetting(int key) const;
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
    // True when the call runs on this object's thread; otherwise `call` joins the inbox, which
    // this object's thread works off in arrival order.
    bool onOwnThread(std::function<void()> call);
    Q_INVOKABLE void drainInbox();
    void send(int id, std::any payload) const;
    QVariant cached(int radarId, E_RadarSettings key) const;
    QVariantMap editedReport(E_RadarSettings report) const;

    // The radar module's reports from other threads, handed over under the mutex.
    std::mutex m_inboxMutex;
    std::deque<std::function<void()>> m_inbox;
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
