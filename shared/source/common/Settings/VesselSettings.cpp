#include "Settings/VesselSettings.h"

#include <QQmlEngine>

#include "Settings/DefaultSettingsResources.h"

namespace velmora::ecs::settings {

namespace {

SettingsFileTexts vesselTexts()
{
    SettingsFileTexts texts;
    texts.fileMissing = "Vessel Settings not found. Creating from resources.";
    texts.copied = "Default vessel settings created";
    texts.copyFailed = "Cannot create default vessel settings";
    texts.cannotOpen = "Failed to open file to load vessel Settings";
    texts.saved = "Vessel settings saved";
    texts.saveCannotOpen = "Failed to open file to save vessel Settings";
    texts.saveFailed = "Failed to save vessel Settings";
    texts.defaultCannotOpen = "Failed to open file to load default vessel settings";
    return texts;
}

bool marksDimensionsSet(VesselSettings::E_VesselSettings setting)
{
    return setting >= VesselSettings::VESSEL_CCRP_A && setting <= VesselSettings::VESSEL_DRAUGHT_MAX;
}

} // namespace

VesselSettings::VesselSettings(const QString& directory, QObject* parent)
    : SettingsFile(directory, QStringLiteral("vessel.json"),
                   QStringLiteral("~/zephra/config/modules/application-ecs/vessel.json"), kVesselSettingsDefaults,
                   QMetaEnum::fromType<E_VesselSettings>(), vesselTexts(), parent)
{
    qmlRegisterUncreatableType<VesselSettings>("vlm.settings", 1, 3, "VesselSettings", QString());
    // The signal names the enum unqualified; queued connections and spies look it up so.
    qRegisterMetaType<E_VesselSettings>("E_VesselSettings");
    // The widest the pages allow in any display unit, in the stored units.
    setNumberRanges({
        {TURN_RADIUS, 0, 99.9},              {DEVIATION_STBD, 0, 99.9},          {DEVIATION_PORT, 0, 99.9},
        {ECONOMIC_SPEED, 0, 999},            {MAX_DRIFT_ANGLE, 0, 180},          {BARGE_POSITION, 0, 3},
        {VESSEL_CCRP_A, 0, 999},             {VESSEL_CCRP_B, 0, 999},            {VESSEL_CCRP_C, 0, 999},
        {VESSEL_CCRP_D, 0, 999},             {VESSEL_HEIGHT_MAX, 0, 999},        {VESSEL_DRAUGHT_CURRENT, 0, 999.9},
        {VESSEL_DRAUGHT_MAX, 0, 999},        {VESSEL_CLEARENCE, 0, 999.9},       {VESSEL_DRAUGHT_DESIGNED_WATERLINE, 0, 999},
        {BARGE_LENGTH, 0, 999},              {BARGE_WIDTH, 0, 999},              {BARGE_HEIGHT_MAX, 0, 999},
        {BARGE_DRAUGHT_CURRENT, 0, 999.9},   {BARGE_DRAUGHT_MAX, 0, 999},        {BARGE_CLEARENCE, 0, 999.9},
        {BARGE_DRAUGHT_DESIGNED_WATERLINE, 0, 999},                              {PEOPLE_ON_BOARD, 0, 9999},
        {NAVIGATION_STATUS, 0, 19},          {ANCHOR_X, -999, 999},              {ANCHOR_Y, -999, 999},
        {ANCHOR_WATCH_LAT, -90, 90},         {ANCHOR_WATCH_LON, -180, 180},
    });
}

QVariant VesselSettings::getSetting(E_VesselSettings setting) const
{
    return readValue(setting);
}

void VesselSettings::setSetting(E_VesselSettings setting, QVariant value, bool save)
{
    // Listeners see the flag change before the key itself; the flag reaches the file with
    // the save of the key.
    if (marksDimensionsSet(setting) && !getSetting(VESSEL_IS_INITIALIZED).toBool()) {
        setSetting(VESSEL_IS_INITIALIZED, true, false);
    }
    writeValue(setting, value, save);
}

void VesselSettings::notifySettingChanged(int key, const QVariant& value)
{
    emit settingChanged(static_cast<E_VesselSettings>(key), value);
}

} // namespace velmora::ecs::settings
