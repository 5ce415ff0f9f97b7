/*
 * Serves a fixed set of radar presets to a list view and forwards edits as radar settings. data()
 * reads a field by role, while setData() stores the new value, sends an event with the preset's id
 * and the key from settingKey(), and then notifies the views. Roles, setting keys and struct
 * fields are matched by hand in parallel switches, so a new role has to be added to each of them
 * and to roleNames().
 */
#include "GUI/Radar/RadarListModel.h"

#include <utility>

#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "app/App.h"
#include "event_dispatch/EventIdentity.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/IEventDispatcher.h"

namespace velmora::ecs::gui {

namespace {
using Keys = RadarSensorSettingsModel;
} // namespace

RadarListModel::RadarListModel(QObject* parent) : QAbstractListModel(parent)
{
    // Ids count up from 0 in the order of the names and therefore equal the row numbers, as the
    // list is not changed after construction.
    int id = 0;
    for (const char* name : {"Orsa", "Keelwatch", "Orsa2", "Keelwatch2"}) {
        RadarSettingsTmp radar;
        radar.id = id++;
        radar.name = name;
        m_radars.push_back(radar);
    }
}

int RadarListModel::rowCount(const QModelIndex& parent) const
{
    // A row has no children: a list view asks with the root only.
    return parent.isValid() ? 0 : static_cast<int>(m_radars.size());
}

// Translates a view role into the key the radar settings use. The result 0 is reserved for unknown
// roles, and setData() refuses it, so a role mapped to a key of 0 could not be edited.
int RadarListModel::settingKey(int role)
{
    switch (role) {
    case nameRole: return Keys::DisplayedName;
    case isRliRole: return Keys::OverlayOn;
    case isReduceNoiseRole: return Keys::FilterIR_On;
    case powerRole: return Keys::FilterGain;
    case isPowerAutoRole: return Keys::FilterAutoGain;
    case wavesRole: return Keys::FilterSea;
    case isWavesAutoRole: return Keys::FilterAutoSea;
    case rainRole: return Keys::FilterRain;
    case brightRole: return Keys::ColorBrightness;
    case contrastRole: return Keys::ColorContrast;
    case opacityRole: return Keys::ColorOpacity;
    default: return 0;
    }
}

QVariant RadarListModel::data(const QModelIndex& index, int role) const
{
    // A view built on rowCount never asks past the list; anything else gets nothing.
    if (index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const RadarSettingsTmp& radar = m_radars.at(static_cast<size_t>(index.row()));
    switch (role) {
    case nameRole: return QString::fromStdString(radar.name);
    case isRliRole: return radar.isRli;
    case isReduceNoiseRole: return radar.isReduceNoise;
    case powerRole: return radar.power;
    case isPowerAutoRole: return radar.isPowerAuto;
    case wavesRole: return radar.waves;
    case isWavesAutoRole: return radar.isWavesAuto;
    case rainRole: return radar.rain;
    case brightRole: return radar.bright;
    case contrastRole: return radar.contrast;
    case opacityRole: return radar.opacity;
    default: return {};
    }
}

bool RadarListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    App* app = App::GetInstance();
    auto dispatcher = app != nullptr ? app->getEventDispatcher() : nullptr;
    const int key = settingKey(role);
    // All checks come before the write, so a refused edit leaves the preset as it was. Without a
    // dispatcher nothing is stored either, which keeps the list from showing a value that was
    // never sent. An invalid index has row -1 and fails here too.
    if (!dispatcher || key == 0 || index.row() < 0 || index.row() >= rowCount()) {
        return false;
    }
    RadarSettingsTmp& radar = m_radars[static_cast<size_t>(index.row())];
    switch (role) {
    case nameRole: radar.name = value.toString().toStdString(); break;
    case isRliRole: radar.isRli = value.toBool(); break;
    case isReduceNoiseRole: radar.isReduceNoise = value.toBool(); break;
    case powerRole: radar.power = value.toInt(); break;
    case isPowerAutoRole: radar.isPowerAuto = value.toBool(); break;
    case wavesRole: radar.waves = value.toInt(); break;
    case isWavesAutoRole: radar.isWavesAuto = value.toBool(); break;
    case rainRole: radar.rain = value.toInt(); break;
    case brightRole: radar.bright = value.toInt(); break;
    case contrastRole: radar.contrast = value.toInt(); break;
    case opacityRole: radar.opacity = value.toInt(); break;
    // Reached only by a role that settingKey() knows but this switch does not; it is then neither
    // stored nor sent.
    default: return false;
    }
    // Writing 40 to powerRole in row 2 sends the pair (2, (FilterGain, 40)). The event carries the
    // variant as it was given, not the converted field. There is no comparison with the old value,
    // so writing the same value again sends it again.
    dispatcher->sendEvent(event_dispatch::RadarSettingSet,
                          std::pair<int, std::pair<int, QVariant>>(radar.id, {key, value}),
                          event_dispatch::EventIdentity::now(std::string()));
    // Naming the one role lets views refresh just the bindings that use it.
    emit dataChanged(index, index, {role});
    return true;
}

// QML delegates reach the values by these names, so renaming one breaks the delegates that use it.
QHash<int, QByteArray> RadarListModel::roleNames() const
{
    return {{nameRole, "nameRole"},
            {isRliRole, "isRliRole"},
            {isReduceNoiseRole, "isReduceNoiseRole"},
            {powerRole, "powerRole"},
            {isPowerAutoRole, "isPowerAutoRole"},
            {wavesRole, "wavesRole"},
            {isWavesAutoRole, "isWavesAutoRole"},
            {rainRole, "rainRole"},
            {brightRole, "brightRole"},
            {contrastRole, "contrastRole"},
            {opacityRole, "opacityRole"}};
}

} // namespace velmora::ecs::gui
