#pragma once

// Numbers of the chart engine that several callers share.
namespace sdk_codes {

// IChartCell::getAttribute ids.
enum CellAttribute : int {
    CellEdition = 6,          // uint32; 999 means unknown
    CellUpdateNumber = 7,     // uint16
    CellUpdateDate = 8,       // ms, uint64
    CellIssueDate = 9,        // ms, uint64
    CellCompilationScale = 33, // double, denominator
    CellSouthLatitude = 41,
    CellWestLongitude = 42,
    CellNorthLatitude = 43,
    CellEastLongitude = 44,
    CellInformation = 53,
    CellOfficial = 55,        // bool
    CellPermitExpiry = 60     // ms, int64
};

// ISDKScene::setDisplaySetting ids.
enum DisplaySetting : int {
    DisplayMode = 0,
    DisplayPalette = 1,        // 0 day, 1 dusk, 2 night
    DisplayFixedScale = 2,     // denominator, 0 off
    DisplayDistanceUnits = 3,
    DisplaySmallDistanceUnits = 4,
    DisplayPortrayalStyle = 5  // 0 "S52", 1 "INT1"
};

// ISDKScene::convertCoordinate kinds.
enum ConversionKind : int {
    WindowToPlane = 2,
    PlaneToItem = 3,
    ItemToGeo = 4,
    GeoToItem = 5,
    PlaneToGeo = 6,
    GeoToPlane = 7,
    PlaneToGeoB = 8,
    GeoToPlaneB = 9
};

// Scene parameters with a fixed meaning in the engine.
enum SceneParameter : unsigned {
    ParamViewingDateFrom = 22,
    ParamViewingDateTo = 23,
    ParamStartFlag = 37,
    ParamOwnShipPosition = 43, // QGeoCoordinate
    ParamAreaNameFlag = 48,
    ParamRadarOverlay = 61,    // bool
    ParamOwnShipLength = 63,   // metres
    ParamOwnShipTrueScaleOutline = 1000,
    ParamOwnShipPastTrack = 1006,
    ParamAnchorWatch = 1041,
    ParamAnchorRadius = 1042,  // metres
    ParamAnchorLongitude = 1043,
    ParamAnchorLatitude = 1044
};

// Object groups and codes of objects that the engine and the module both know.
enum ObjectGroup : int {
    GroupLogbook = 1,
    GroupGeometryEdit = 224,
    GroupModule = 1000
};

enum ObjectCode : int {
    CodeTarget = 52004,
    CodeUserMarker = 100004,
    CodePointOfInterest = 100002,
    CodeLogbookEventMark = 8197,
    CodeLogbookTrackPoint = 58006,
    CodeGeometryEditHandle = 61157,
    CodeLogbookAlarmFirst = 100010,
    CodeLogbookAlarmLast = 100046
};

// Attribute codes of the module's layer objects.
enum ObjectAttribute : int {
    AttrObjectName = 116,
    AttrDescription = 158,
    AttrRowList = 56001,
    AttrEventMarkNumber = 56102,
    AttrMarkerIndex = 1000002,
    AttrPoiName = 1000010
};

// Attribute codes of the engine's vessel objects: one code space for the own-ship object and
// for targets. Values travel as doubles in a QVariant.
enum VesselAttributeCode : int {
    // Own ship.
    VesselCog = 52002,             // course over ground, degrees
    VesselCtw = 52003,             // course through water, degrees
    VesselHdg = 52004,             // heading, degrees
    VesselSog = 52006,             // speed over ground, knots
    VesselStw = 52007,             // speed through water, knots
    VesselRot = 52010,             // rate of turn
    VesselCcrpA = 52030,           // CCRP to the bow, metres
    VesselCcrpB = 52031,           // CCRP to the stern, metres
    VesselCcrpC = 52032,           // CCRP to port, metres
    VesselCcrpD = 52033,           // CCRP to starboard, metres
    VesselSafetyHeight = 52034,    // air draught, metres
    VesselSafetyDepth = 52035,     // draught plus clearance, metres
    VesselDraught = 52036,         // current draught, metres
    VesselTurnRadius = 52038,
    VesselEconomicSpeed = 52039,
    VesselDeviationStbd = 52051,
    VesselDeviationPort = 52052,
    VesselMaxDriftAngle = 52450,
    // Targets (AIS), with the codes they share with the own ship under names of their own.
    TargetCog = 52002,           // double, degrees
    TargetHeading = 52004,       // double, degrees
    TargetSog = 52006,           // double, knots
    TargetRot = 52010,           // double, degrees a minute
    TargetCcrpA = 52030,         // int, metres to the bow
    TargetCcrpB = 52031,         // int, metres to the stern
    TargetCcrpC = 52032,         // int, metres to port
    TargetCcrpD = 52033,         // int, metres to starboard
    TargetDraught = 52035,       // double, metres
    TargetName = 52043,          // string
    TargetMmsi = 52100,          // unsigned
    TargetAisKind = 52101,       // int: 2, 3, 9, 10, 11 vessels; 4 base station; 5 SAR aircraft; 6 SART; 7, 8 AtoN
    TargetNavStatus = 52102,     // int
    TargetImo = 52109,           // unsigned
    TargetCallSign = 52110,      // string
    TargetShipType = 52111,      // int, ship and cargo type
    TargetEtaMonth = 52113,      // int
    TargetEtaDay = 52114,        // int
    TargetEtaHour = 52115,       // int
    TargetEtaMinute = 52116,     // int
    TargetDestination = 52117,   // string
    TargetLastReportTime = 52041, // unsigned 64-bit, seconds since the epoch (radio stations)
    TargetTrueBearing = 52044,   // double, degrees from the own ship
    TargetRelativeBearing = 52045, // double, degrees from the own ship (ARPA)
    TargetDistance = 52046,      // double, nautical miles from the own ship
    TargetArpaCpa = 52047,       // double, nautical miles
    TargetArpaTcpa = 52048,      // double, minutes
    TargetAisCpa = 52049,        // double, nautical miles
    TargetAisTcpa = 52050,       // double, minutes
    TargetLost = 52060,          // bool (AtoN and SART)
    TargetArpaNumber = 52070,    // unsigned
    TargetArpaReference = 52071, // flag
    TargetArpaReferenceValue = 52072,
    TargetArpaStatus = 52083,
    TargetPositionAccuracy = 52103, // flag
    TargetRaim = 52107,          // flag
    TargetFixingDevice = 52112,  // int
    TargetAltitude = 52119,      // SAR aircraft
    TargetAltitudeSource = 52120,
    TargetAtonType = 52127,      // int
    TargetAtonVirtual = 52130,   // flag
    TargetAtonRacon = 52132,     // int
    TargetAtonLight = 52133,     // int
    TargetAtonHealth = 52134,    // int
    TargetAtonStatusPage = 52144, // int
    TargetAtonMonitored = 52145, // flag
    TargetAtonDirection = 52146, // int
    TargetSelected = 52407,      // bool (radio stations)
    TargetUnreadMessage = 52413, // bool
    TargetDistressNature = 52446 // int, -1 none (radio stations)
};

} // namespace sdk_codes
