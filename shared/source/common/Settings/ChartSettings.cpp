#include "Settings/ChartSettings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QQmlEngine>
#include <QThread>

#include <climits>
#include <cmath>

#include "Settings/AppChartSceneAccess.h"
#include "Settings/DefaultSettingsResources.h"
#include "logger/Log.h"
#include "sdk/DisplayGroups.h"
#include "sdk/ILayer.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "utils/SystemPaths.h"
#include "utils/WholeFile.h"

namespace velmora::ecs::settings {

namespace {

const QString kMainScene = QStringLiteral("main");
const QString kOverviewScene = QStringLiteral("overview");
const QString kFixScaleMessageKey = QStringLiteral("fixScale");
const QString kDefaultPreset = QStringLiteral("Standard");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
// QSaveFile writes through "<file>.XXXXXX" beside the file.
constexpr int kSaveSuffixBytes = 7;

// Scene parameters and display settings with a fixed meaning.
constexpr unsigned kParamViewingDateFrom = 22;
constexpr unsigned kParamViewingDateTo = 23;
constexpr unsigned kParamAsmMask = 3038;
constexpr int kDisplayMode = 0;
constexpr int kDisplayFixedScale = 2;
constexpr int kDisplayPortrayalStyle = 5;
constexpr int kEventMarksLayer = 7;

SettingsFileTexts chartTexts()
{
    SettingsFileTexts texts;
    texts.fileMissing = "Chart settings not found. Creating from resources.";
    texts.copied = "Default chart settings created";
    texts.copyFailed = "Cannot create default chart settings";
    texts.cannotOpen = "Failed to open file to load chart settings";
    texts.saved = "Chart settings saved";
    texts.saveCannotOpen = "Failed to open file to save chart Settings";
    texts.saveFailed = "Failed to save chart Settings";
    texts.defaultCannotOpen = "Failed to open file to load chart settings";
    return texts;
}

// The bit of each ASM kind in the mask of scene parameter 3038.
const QMap<int, int>& asmBits()
{
    static const QMap<int, int> bits = {
        {ChartSettings::AIS_SHOW_ASM_TidalWindow, 1},  {ChartSettings::AIS_SHOW_ASM_WaterLevel, 2},
        {ChartSettings::AIS_SHOW_ASM_Current, 4},      {ChartSettings::AIS_SHOW_ASM_Wind, 8},
        {ChartSettings::AIS_SHOW_ASM_SeaState, 16},    {ChartSettings::AIS_SHOW_ASM_Weather, 32},
        {ChartSettings::AIS_SHOW_ASM_AirGap, 64},      {ChartSettings::AIS_SHOW_ASM_AreaNotice, 128},
        {ChartSettings::AIS_SHOW_ASM_BerthingData, 256}, {ChartSettings::AIS_SHOW_ASM_Routing, 512},
        {ChartSettings::AIS_SHOW_ASM_SignalStation, 1024},
    };
    return bits;
}

// The file's bytes up to the first NUL as UTF-8, parsed as JSON; a parse error gives a null
// document. False when no regular file can be read under the name.
bool readJsonFile(const QString& path, QJsonDocument& document)
{
    QByteArray bytes;
    QString error;
    if (utils::WholeFile::read(path, bytes, error) != utils::WholeFile::ReadResult::Read) {
        return false;
    }
    const int nul = bytes.indexOf('\0');
    if (nul >= 0) {
        bytes.truncate(nul);
    }
    document = QJsonDocument::fromJson(QString::fromUtf8(bytes).toUtf8());
    return true;
}

bool isSameDirectory(const QString& a, const QString& b)
{
    const QString left = QFileInfo(a).canonicalFilePath();
    const QString right = QFileInfo(b).canonicalFilePath();
    return !left.isEmpty() && left == right;
}

} // namespace

ChartSettings::ChartSettings(const QString& configDirectory, const QString& shareDirectory, QObject* parent)
    : SettingsFile(configDirectory, QStringLiteral("chart.json"),
                   QStringLiteral("~/zephra/config/modules/application-ecs/chart.json"), kChartSettingsDefaults,
                   QMetaEnum::fromType<E_ChartSettings>(), chartTexts(), parent)
    , m_access(std::make_shared<AppChartSceneAccess>())
{
    setNumberRanges({
        {SHALLOW_CONTOUR, 0, 50},
        {DEEP_CONTOUR, 0, 50},
        {OWNSHIP_VELOCITY_VECTOR_LENGTH, 30, 1800},
        {AIS_FILTER_VISIBLE_RADIUS, 0, 100},
    });
    m_parameters = {
        {SHALLOW_CONTOUR, 0},
        {SAFETY_CONTOUR, 2},
        {DEEP_CONTOUR, 1},
        {SAFETY_DEPTH, 3},
        {COLOR_MODE, 7},
        {SYMBOL_SIZE, 9},
        {SYMBOLIZED_BOUNDARIES, 6},
        {PAPER_CHART_SYMBOLS, 5},
        {DANGER_SYMBOL, 31},
        {SCAMIN, 16},
        {FULL_LIGHT_LINES, 13},
        {SHALLOW_PATTERN, 4},
        {LAT_LON_GRID, 18},
        {DONT_USE_AIO_HATCHES, 62},
        {NATIONAL_LANGUAGE, 48},
        {DANGER_IN_SHALLOW_WATERS, 10},
        {SAFE_HAZARDS_SHOWN, 34},
        {SAFE_DEPTHS_SHOWN, 35},
        {USE_PERIODIC_ATTRIBUTES, 15},
        {HIGHLIGHT_DATE_DEPENDENT_OBJECTS, 47},
        {OWNSHIP_PAST_TRACK, 1006},
        {OWNSHIP_PAST_TRACK_LENGTH, 1010},
        {OWNSHIP_PAST_TRACK_TIME_LABELS, 1007},
        {OWNSHIP_PAST_TRACK_TIME_LABELS_STEP, 1008},
        {OWNSHIP_VELOCITY_VECTOR_OVER_GROUND, 1001},
        {OWNSHIP_VELOCITY_VECTOR_TROUGH_WATER, 1002},
        {OWNSHIP_PATH_PREDICTOR, 1005},
        {OWNSHIP_TRUE_SCALE_OUTLINE, 1000},
        {OWNSHIP_HDG_LINE, 1033},
        {OWNSHIP_AUX_HDG_LINE, 1068},
        {AIS_TRUE_SCALE_OUTLINE, 3003},
        {AIS_MMSI_LABEL, 3014},
        {AIS_PATH_PREDICTOR, 3010},
        {AIS_DATA_LABEL, 3015},
        {AIS_PAST_TRACK, 3011},
        {AIS_PAST_TRACK_LENGTH, 3013},
        {AIS_PAST_TRACK_INTERVAL, 3012},
        {AIS_VELOCITY_VECTOR_OVER_GROUND, 3006},
        {AIS_RELATIVE_VECTOR, 3036},
        {AIS_FILTER_ENABLED, 3034},
        {AIS_FILTER_VISIBILITY_BY_RANGE, 3030},
        {AIS_FILTER_VISIBLE_RADIUS, 3031},
        {AIS_SHOW_ACTIVATION_MARK, 3001},
        {AIS_SHOW_DANGER_MARK, 3002},
        {AIS_SHOW_SLEEPING_TARGETS, 3022},
        {AIS_SHOW_BASE_STATION, 3016},
        {AIS_SHOW_SAR_AIR, 3017},
        {AIS_SHOW_SART, 3018},
        {AIS_SHOW_REAL_ATONS, 3019},
        {AIS_SHOW_VIRT_ATONS, 3020},
        {AIS_SHOW_SYNTHETIC_TARGETS, 3039},
        {AIS_SHOW_A_CLASS_TARGETS, 3024},
        {AIS_SHOW_B_CLASS_TARGETS, 3025},
        {ARPA_PAST_TRACK, 2004},
        {ARPA_PAST_TRACK_INTERVAL, 2005},
        {ARPA_PAST_TRACK_LENGTH, 2006},
        {ARPA_VELOCITY_VECTOR_OVER_GROUND, 2000},
        {ARPA_RELATIVE_VECTOR, 2012},
        {ARPA_ASSOCIATED_AS_AIS, 2007},
    };
    // The reaction is the first listener: it runs before every other one for each change.
    connect(this, &ChartSettings::settingChanged, this, &ChartSettings::onChartSettingChanged, Qt::DirectConnection);
    m_userPresetsDirectory = configDirectory.isEmpty()
        ? QStringLiteral("~/zephra/config/modules/application-ecs/presets/")
        : configDirectory + QStringLiteral("presets/");
    m_standardPresetsDirectory = shareDirectory.isEmpty()
        ? systemPath(QStringLiteral("/opt/velmora/zephra/share/presets/"))
        : shareDirectory + QLatin1Char('/') + QStringLiteral("presets/");
    qmlRegisterUncreatableType<ChartSettings>("vlm.settings", 1, 3, "ChartSettings", QString());
    // The signal names the enum unqualified; queued connections and spies look it up so.
    qRegisterMetaType<E_ChartSettings>("E_ChartSettings");
}

ChartSettings::~ChartSettings() = default;

void ChartSettings::setSceneAccess(std::shared_ptr<ChartSceneAccess> access)
{
    if (access) {
        m_access = std::move(access);
    }
}

bool ChartSettings::loadSettings()
{
    // Every key signalled by the load reaches the scenes through the reaction.
    if (!SettingsFile::loadSettings()) {
        return false;
    }
    readChartObjectsPresets();
    if (!loadPreset(getSetting(CHART_OBJECTS_CURRENT_PRESET).toString())) {
        loadPreset(kDefaultPreset);
    }
    loadHardSettings();
    m_loaded = true;
    return true;
}

QVariant ChartSettings::getSetting(E_ChartSettings setting) const { return readValue(setting); }

void ChartSettings::setSetting(E_ChartSettings setting, QVariant value, bool save)
{
    // The reactions touch the scene items, which live on the GUI thread.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, setting, value, save] { setSetting(setting, value, save); }, Qt::QueuedConnection);
        return;
    }
    if (setting == SAFETY_CONTOUR || setting == SAFETY_DEPTH) {
        setSetting(SAFETY_DEPTH_INITIALIZED, true, false);
    }
    writeValue(setting, value, save);
}

void ChartSettings::notifySettingChanged(int key, const QVariant& value)
{
    emit settingChanged(static_cast<E_ChartSettings>(key), value);
}

ISDKScene* ChartSettings::mainScene() const { return m_access->sdkScene(kMainScene); }

ISDKScene* ChartSettings::overviewScene() const { return m_access->sdkScene(kOverviewScene); }

void ChartSettings::setPPToScenes(const std::vector<ISDKScene*>& scenes, unsigned parameter, const QVariant& value)
{
    for (ISDKScene* scene : scenes) {
        if (scene != nullptr) {
            scene->setParameter(parameter, value);
        }
    }
}

void ChartSettings::onChartSettingChanged(E_ChartSettings setting, QVariant value)
{
    switch (setting) {
    case PORTRAYAL_STYLE:
        for (ISDKScene* scene : {mainScene(), overviewScene()}) {
            if (scene != nullptr) {
                scene->setDisplaySetting(kDisplayPortrayalStyle, value);
            }
        }
        return;
    case CHART_OBJECTS_VIEW_TYPE:
    case CHART_OBJECTS_START_VIEWING_DATE:
    case CHART_OBJECTS_END_VIEWING_DATE:
    case CHART_OBJECTS_VIEWING_DATE:
        setDateDependentObjectsDate();
        return;
    case EVENTS: {
        ISDKScene* scene = mainScene();
        ILayer* layer = scene != nullptr ? scene->getSceneLayer(kEventMarksLayer) : nullptr;
        if (layer != nullptr) {
            layer->setVisible(value.toBool());
        }
        return;
    }
    case OWNSHIP_VELOCITY_VECTOR_LENGTH:
        // Own ship, AIS and ARPA vectors share one length.
        if (ISDKScene* scene = mainScene()) {
            setPPToScenes({scene}, 1003, value);
            setPPToScenes({scene}, 3007, value);
            setPPToScenes({scene}, 2001, value);
        }
        return;
    case OWNSHIP_VELOCITY_VECTOR_TIME_MARK_STEP:
        if (ISDKScene* scene = mainScene()) {
            setPPToScenes({scene}, 1004, value);
            setPPToScenes({scene}, 3009, value);
            setPPToScenes({scene}, 2003, value);
        }
        return;
    case FIX_CHART_SCALE:
        applyFixedScale(value);
        return;
    default:
        break;
    }
    if (asmBits().contains(setting) || setting == AIS_SHOW_ASM) {
        if (ISDKScene* scene = mainScene()) {
            scene->setParameter(kParamAsmMask, QVariant::fromValue(static_cast<unsigned>(processAsmLayersVisibility())));
        }
        return;
    }
    const auto parameter = m_parameters.constFind(setting);
    if (parameter == m_parameters.constEnd()) {
        return;
    }
    // Without the main scene neither scene gets the value.
    ISDKScene* main = mainScene();
    if (main == nullptr) {
        return;
    }
    main->setParameter(*parameter, value);
    if (m_overviewKeys.count(setting) != 0) {
        if (ISDKScene* overview = overviewScene()) {
            overview->setParameter(*parameter, value);
        }
    }
}

int ChartSettings::processAsmLayersVisibility() const
{
    if (!getSetting(AIS_SHOW_ASM).toBool()) {
        return 0;
    }
    int mask = 0;
    for (auto it = asmBits().constBegin(); it != asmBits().constEnd(); ++it) {
        if (getSetting(static_cast<E_ChartSettings>(it.key())).toBool()) {
            mask |= it.value();
        }
    }
    return mask;
}

void ChartSettings::setDateDependentObjectsDate()
{
    ISDKScene* scene = mainScene();
    if (scene == nullptr) {
        return;
    }
    const QVariant viewType = getSetting(CHART_OBJECTS_VIEW_TYPE);
    auto date = [this](E_ChartSettings key) {
        return QVariant(QDate::fromString(getSetting(key).toString(), kDateFormat));
    };
    if (viewType == QVariant(0)) {
        scene->setParameter(kParamViewingDateFrom, 0);
        scene->setParameter(kParamViewingDateTo, 0);
    } else if (viewType == QVariant(1)) {
        const QVariant day = date(CHART_OBJECTS_VIEWING_DATE);
        scene->setParameter(kParamViewingDateFrom, day);
        scene->setParameter(kParamViewingDateTo, day);
    } else {
        scene->setParameter(kParamViewingDateFrom, date(CHART_OBJECTS_START_VIEWING_DATE));
        scene->setParameter(kParamViewingDateTo, date(CHART_OBJECTS_END_VIEWING_DATE));
    }
}

void ChartSettings::applyFixedScale(const QVariant& value)
{
    ISDKScene* scene = mainScene();
    if (scene == nullptr) {
        return;
    }
    const double scale = value.toDouble();
    if (!scene->setDisplaySetting(kDisplayFixedScale, scale) || !m_access->hasGui()) {
        return;
    }
    if (scale == 0.0) {
        m_access->removePermanentMessage(kFixScaleMessageKey);
    } else {
        m_access->addPermanentMessage(kFixScaleMessageKey,
                                      tr("Chart scale fix is enabled. Scale: 1:") + QString::number(scale, 'g', 6));
    }
}

void ChartSettings::loadHardSettings()
{
    if (ISDKScene* main = mainScene()) {
        main->setParameter(1066, true);
        main->setParameter(1057, true);
        main->setParameter(1009, 0);
        main->setParameter(1062, true);
        // The past track's time marks follow their setting (key 31) from the first load on.
        main->setParameter(m_parameters.value(OWNSHIP_PAST_TRACK_TIME_LABELS),
                           getSetting(OWNSHIP_PAST_TRACK_TIME_LABELS).toBool());
    }
    if (ISDKScene* overview = overviewScene()) {
        // The overview never shows the own ship's past track.
        overview->setParameter(m_parameters.value(OWNSHIP_PAST_TRACK), false);
        overview->setDisplaySetting(kDisplayMode, 1);
    }
}

// ---------------------------------------------------------------------------------------
// Display presets

bool ChartSettings::isValidPresetName(const QString& name)
{
    if (name.isEmpty() || name.front().isSpace() || name.back().isSpace()) {
        return false;
    }
    // The file and the temporary sibling it is saved through must both fit in one directory
    // entry, or the save would fail at the open.
    const int fileNameBytes = (name + QStringLiteral(".json")).toUtf8().size();
    if (fileNameBytes + kSaveSuffixBytes > NAME_MAX) {
        return false;
    }
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // A preset is listed under the text before its file name's first dot: a name with a dot
        // would be listed under another name and could stand in for a stock preset.
        if (c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('\\')) {
            return false;
        }
        uint codePoint = c.unicode();
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(c, name.at(++i));
        }
        // Control and format characters (a right-to-left override, a zero-width space) and line
        // breaks hide or reorder what the list shows; a lone surrogate has no file name.
        switch (QChar::category(codePoint)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
        }
    }
    return true;
}

QString ChartSettings::filePathOfPreset(const QString& name) const { return m_presets.value(name).toString(); }

QStringList ChartSettings::getStdPresetsList() const { return m_stockPresets; }

QStringList ChartSettings::getChartObjectsPresetsList() const { return m_presets.keys(); }

bool ChartSettings::isPresetVersionLast(QFile& file)
{
    QJsonDocument document;
    if (!readJsonFile(file.fileName(), document)) {
        ECS_LOG(ERROR) << "Failed to open preset file";
        return false;
    }
    if (document.isNull()) {
        ECS_LOG(ERROR) << "invalid json document";
        return false;
    }
    const QJsonValue version = document.object().value(QStringLiteral("version"));
    if (version.isUndefined()) {
        return false;
    }
    // A whole number above 0; 1.5, "1" and true are not.
    const double number = version.isDouble() ? version.toDouble() : 0.0;
    return std::floor(number) == number && number > 0.0;
}

bool ChartSettings::readChartObjectsPresets()
{
    m_presets.clear();
    if (!QDir(m_standardPresetsDirectory).exists()) {
        ECS_LOG(ERROR) << "Standart presets dir is not exist";
        return false;
    }
    if (!QDir(m_userPresetsDirectory).exists()) {
        QDir().mkdir(m_userPresetsDirectory);
    }
    for (const QFileInfo& info : QDir(m_standardPresetsDirectory).entryInfoList(QDir::Files)) {
        m_presets.insert(info.baseName(), info.filePath());
    }
    for (const QFileInfo& info : QDir(m_userPresetsDirectory).entryInfoList(QDir::Files)) {
        QFile file(info.filePath());
        if (isPresetVersionLast(file)) {
            m_presets.insert(info.baseName(), info.filePath());
        } else if (QFile::remove(info.filePath())) {
            ECS_LOG(WARNING) << "Deleted user preset that is not of the current version: "
                             << info.filePath().toStdString();
        } else {
            ECS_LOG(ERROR) << "Cannot delete user preset that is not of the current version: "
                           << info.filePath().toStdString();
        }
    }
    emit presetsListChanged();
    return true;
}

bool ChartSettings::saveChartObjectsPreset(const QString& name, const QJsonDocument& document)
{
    if (m_stockPresets.contains(name)) {
        return false;
    }
    // The name becomes a file name in the user presets directory, nothing else.
    if (!isValidPresetName(name)) {
        ECS_LOG(ERROR) << "invalid preset name: " << name.toStdString();
        return false;
    }
    if (!QDir(m_userPresetsDirectory).exists()) {
        QDir().mkdir(m_userPresetsDirectory);
    }
    QJsonObject object = document.isObject() ? document.object() : QJsonObject();
    object.insert(QStringLiteral("version"), 1);
    const QByteArray contents = QJsonDocument(object).toJson(QJsonDocument::Indented);
    QString error;
    QString movedAside;
    const utils::WholeFile::WriteResult result =
        utils::WholeFile::write(m_userPresetsDirectory + name + QStringLiteral(".json"), contents, error, &movedAside);
    if (!movedAside.isEmpty()) {
        ECS_LOG(WARNING) << movedAside.toStdString();
    }
    const bool written = result == utils::WholeFile::WriteResult::Written;
    if (result == utils::WholeFile::WriteResult::CannotOpen) {
        ECS_LOG(ERROR) << "Failed to open file to save chart Settings";
        return false;
    }
    if (!written) {
        ECS_LOG(ERROR) << "Failed to save chart Settings";
    }
    if (!readChartObjectsPresets()) {
        ECS_LOG(ERROR) << "Failed to read presets";
    }
    return written;
}

bool ChartSettings::readChartObjectsPreset(const QString& name, QJsonDocument& document)
{
    const QString path = m_presets.value(name).toString();
    if (path.isEmpty() || !QFile::exists(path)) {
        ECS_LOG(ERROR) << "Preset file not exist";
        return false;
    }
    QJsonDocument parsed;
    if (!readJsonFile(path, parsed)) {
        ECS_LOG(ERROR) << "Failed to open preset file";
        return false;
    }
    if (parsed.isNull()) {
        ECS_LOG(ERROR) << "invalid json document";
        return false;
    }
    document = parsed;
    return true;
}

ISDKScene* ChartSettings::presetScene(bool logMissingItem) const
{
    if (!m_access->hasGui()) {
        ECS_LOG(ERROR) << " gui is nullptr";
        return nullptr;
    }
    IScene* item = m_access->sceneItem(kMainScene);
    if (item == nullptr) {
        if (logMissingItem) {
            ECS_LOG(ERROR) << " main scene is nullptr";
        }
        return nullptr;
    }
    ISDKScene* scene = item->getSDKScene();
    if (scene == nullptr) {
        ECS_LOG(ERROR) << " sdk scene is nullptr";
    }
    return scene;
}

void ChartSettings::displayGroupToJson(QJsonObject& out, const DisplayGroup& group) const
{
    out.insert(QStringLiteral("visible"), group.visible);
    for (const DisplayGroup& child : group.children) {
        QJsonObject childObject;
        displayGroupToJson(childObject, child);
        out.insert(QString::fromStdWString(child.key), childObject);
    }
}

bool ChartSettings::savePreset(const QString& name)
{
    ISDKScene* scene = presetScene(true);
    if (scene == nullptr) {
        return false;
    }
    QJsonObject preset;
    QVariant displayMode;
    if (scene->getPortrayalParameter(0, displayMode)) {
        preset.insert(QStringLiteral("display_mode"), displayMode.toInt());
    }
    std::vector<DisplayGroupsTree> trees;
    if (!scene->getDisplayGroupsTrees(trees)) {
        return false;
    }
    QJsonObject displayGroups;
    for (const DisplayGroupsTree& tree : trees) {
        QJsonObject treeObject;
        for (const DisplayGroup& root : tree.root.children) {
            QJsonObject groupObject;
            displayGroupToJson(groupObject, root);
            treeObject.insert(QString::fromStdWString(root.key), groupObject);
        }
        displayGroups.insert(QString::fromStdWString(tree.key), treeObject);
    }
    preset.insert(QStringLiteral("display_groups"), displayGroups);
    if (!saveChartObjectsPreset(name, QJsonDocument(preset))) {
        return false;
    }
    readChartObjectsPresets();
    setSetting(CHART_OBJECTS_CURRENT_PRESET, name, true);
    return true;
}

bool ChartSettings::loadPreset(const QString& name)
{
    QJsonDocument document;
    if (!readChartObjectsPreset(name, document)) {
        ECS_LOG(ERROR) << "failed to read json doc";
        return false;
    }
    ISDKScene* scene = presetScene(false);
    if (scene == nullptr) {
        return false;
    }
    const QJsonObject preset = document.object();
    if (preset.contains(QStringLiteral("display_mode"))) {
        scene->setDisplaySetting(kDisplayMode, preset.value(QStringLiteral("display_mode")).toInt());
    } else {
        ECS_LOG(ERROR) << "failed display mode";
    }
    if (preset.contains(QStringLiteral("display_groups"))) {
        const QJsonObject trees = preset.value(QStringLiteral("display_groups")).toObject();
        for (auto tree = trees.constBegin(); tree != trees.constEnd(); ++tree) {
            const QJsonObject groups = tree.value().toObject();
            for (auto group = groups.constBegin(); group != groups.constEnd(); ++group) {
                if (!loadDisplayGroups(group.key(), group.value().toObject())) {
                    ECS_LOG(ERROR) << "failed display groups";
                }
            }
        }
    }
    setSetting(CHART_OBJECTS_CURRENT_PRESET, name, true);
    return true;
}

bool ChartSettings::loadDisplayGroups(const QString& key, const QJsonObject& group) const
{
    if (group.contains(QStringLiteral("visible"))) {
        if (!setDisplayGroupVisibility(key, group.value(QStringLiteral("visible")).toBool())) {
            ECS_LOG(ERROR) << "failed to set display group visibility: " << key.toStdString();
            return false;
        }
    }
    for (auto child = group.constBegin(); child != group.constEnd(); ++child) {
        if (child.key() != QLatin1String("visible")) {
            loadDisplayGroups(child.key(), child.value().toObject());
        }
    }
    return true;
}

bool ChartSettings::setDisplayGroupVisibility(const QString& key, bool visible) const
{
    if (!m_access->hasGui()) {
        ECS_LOG(ERROR) << " gui nullptr";
        return false;
    }
    IScene* item = m_access->sceneItem(kMainScene);
    if (item == nullptr) {
        ECS_LOG(ERROR) << " main scene nullptr";
        return false;
    }
    ISDKScene* scene = item->getSDKScene();
    if (scene == nullptr) {
        ECS_LOG(ERROR) << " sdk scene is nullptr";
        return false;
    }
    if (!scene->setDisplayGroupVisibility(key, visible)) {
        return false;
    }
    if (m_overviewDisplayGroups.contains(key)) {
        IScene* overviewItem = m_access->sceneItem(kOverviewScene);
        ISDKScene* overview = overviewItem != nullptr ? overviewItem->getSDKScene() : nullptr;
        if (overview != nullptr) {
            overview->setDisplayGroupVisibility(key, visible);
        }
    }
    return true;
}

bool ChartSettings::removeChartObjectsPreset(const QString& name)
{
    if (!m_presets.contains(name)) {
        return false;
    }
    const QString path = m_presets.value(name).toString();
    // Only the user's own presets can go; the installation's stay whatever the file system allows.
    if (!isSameDirectory(QFileInfo(path).absolutePath(), m_userPresetsDirectory)) {
        ECS_LOG(ERROR) << "preset is not a user preset: " << name.toStdString();
        return false;
    }
    if (!QFile::remove(path)) {
        return false;
    }
    if (!readChartObjectsPresets()) {
        ECS_LOG(ERROR) << "Failed to read presets";
    }
    return true;
}

} // namespace velmora::ecs::settings
