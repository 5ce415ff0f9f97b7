/*
 * Binds the grounding check keys to the JSON store of SettingsFile and keeps two derived group
 * flags beside it. Reads and writes are passed to readValue and writeValue of the base; the
 * overridden hooks turn its plain key numbers into the typed signal and refresh the flags after a
 * load. setSetting does not recompute the flags itself, so a caller that changes filters calls
 * calcSpecialAndUserAreasChecked afterwards to bring them up to date.
 */
#include "Settings/GroundingCheckSettings.h"

#include <QQmlEngine>

#include "Settings/DefaultSettingsResources.h"

namespace velmora::ecs::settings {

namespace {

SettingsFileTexts groundingCheckTexts()
{
    SettingsFileTexts texts;
    texts.fileMissing = "Alerts Settings not found. Creating from resources.";
    texts.copied = "Default alerts settings created";
    texts.copyFailed = "Cannot create default alerts settings";
    texts.cannotOpen = "Failed to open file to load alerts Settings";
    texts.saved = "Alerts settings saved";
    texts.saveCannotOpen = "Failed to open file to save alerts Settings";
    texts.saveFailed = "Failed to save alerts Settings";
    texts.defaultCannotOpen = "Failed to open file to load default alerts settings";
    return texts;
}

} // namespace

GroundingCheckSettings::GroundingCheckSettings(const QString& directory, QObject* parent)
    : SettingsFile(directory, QStringLiteral("groundingCheck.json"),
                   QStringLiteral("~/zephra/config/modules/application-ecs/groundingCheck.json"),
                   kGroundingCheckSettingsDefaults, QMetaEnum::fromType<E_GroundingCheckSettings>(),
                   groundingCheckTexts(), parent)
{
    // Uncreatable means QML can use the enumerators but cannot construct an object of this type.
    qmlRegisterUncreatableType<GroundingCheckSettings>("vlm.settings", 1, 3, "GroundingCheckSettings", QString());
    // The signal names the enum unqualified; queued connections and spies look it up so.
    qRegisterMetaType<E_GroundingCheckSettings>("E_GroundingCheckSettings");
    // Each entry gives a key with its lowest and highest number, for example 0 to 70 for
    // GUARD_ZONE_ANGLE. Keys that are not listed, such as the filters, get no range here.
    setNumberRanges({
        {ALERT_PRIORITY, 0, 1},        {GUARD_ZONE_ANGLE, 0, 70},    {DISTANCE_TYPE, 0, 1},
        {DISTANCE_TIME_VALUE, 0.1, 60}, {DISTANCE_LENGTH_VALUE, 0, 24}, {ALERT_CATZOC_MANUAL_INPUT_VALUE, 0, 500},
    });
}

QVariant GroundingCheckSettings::getSetting(E_GroundingCheckSettings setting) const
{
    return readValue(setting);
}

void GroundingCheckSettings::setSetting(E_GroundingCheckSettings setting, QVariant value, bool save)
{
    writeValue(setting, value, save);
}

void GroundingCheckSettings::notifySettingChanged(int key, const QVariant& value)
{
    emit settingChanged(static_cast<E_GroundingCheckSettings>(key), value);
}

void GroundingCheckSettings::afterLoad()
{
    calcSpecialAndUserAreasChecked();
}

bool GroundingCheckSettings::specalAreasFullCheck() const
{
    return m_specalAreasFullCheck;
}

bool GroundingCheckSettings::userAreaFullCheck() const
{
    return m_userAreaFullCheck;
}

void GroundingCheckSettings::setSpecalAreasFullCheck(bool specalAreasFullCheck)
{
    // Leaving early on an equal value keeps a two-way binding from going round in circles.
    if (m_specalAreasFullCheck == specalAreasFullCheck) {
        return;
    }
    m_specalAreasFullCheck = specalAreasFullCheck;
    emit specalAreasFullCheckChanged(m_specalAreasFullCheck);
}

void GroundingCheckSettings::setUserAreaFullCheck(bool userAreaFullCheck)
{
    if (m_userAreaFullCheck == userAreaFullCheck) {
        return;
    }
    m_userAreaFullCheck = userAreaFullCheck;
    emit userAreaFullCheckChanged(m_userAreaFullCheck);
}

// Walks the enum numbers with both ends included, so the order of the enumerators decides which
// filters count. The first false value ends the walk, and an invalid variant reads as false.
bool GroundingCheckSettings::allOn(E_GroundingCheckSettings first, E_GroundingCheckSettings last) const
{
    for (int key = first; key <= last; ++key) {
        if (!readValue(key).toBool()) {
            return false;
        }
    }
    return true;
}

void GroundingCheckSettings::calcSpecialAndUserAreasChecked()
{
    // Tests keys 14 to 25. With only FILTER_CAUTION_AREA (15) off, the walk stops at its second
    // step and the flag becomes false.
    const bool special = allOn(FILTER_ANCHORAGE_AREA, FILTER_TRAFFIC_SEPARATION_ZONE);
    const bool user = allOn(FILTER_INFORMATION_AREAS, FILTER_MISCELLANEOUS);
    // Both results are worked out before the first signal goes out, so a slot that reacts to one
    // flag cannot alter the other halfway.
    setSpecalAreasFullCheck(special);
    setUserAreaFullCheck(user);
}

} // namespace velmora::ecs::settings
