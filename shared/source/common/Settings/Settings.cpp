/*
 * Owns the settings objects and manages the directories that hold their files: the current
 * configuration and, for each user, named sets copied from it. The constructor repairs and creates
 * the directories before it builds the objects on them; loadSettings() then reads the files.
 * Saving copies the current configuration into a set, while loading a set and resetting to
 * defaults both go through replaceCurrentConfig, which swaps the directory and reloads. The
 * current user is read from CommonData, so the operations on sets depend on its value. Most
 * failures are logged and reported as false or an empty result.
 */
#include "Settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>

#include "Settings/AtomicDirectory.h"
#include "Settings/SettingsJournal.h"
#include "Clients/IScreenMessagesClient.h"
#include "app/App.h"
#include "logger/Log.h"
#include "utils/SystemPaths.h"
#include "utils/TimeSource.h"

namespace velmora::ecs::settings {

namespace {

constexpr const char* kListSignature = "QStringList velmora::ecs::settings::Settings::getCurrentUserConfigsList()";
constexpr const char* kSaveSignature = "bool velmora::ecs::settings::Settings::saveSettings(const QString&)";
constexpr const char* kLoadSignature = "bool velmora::ecs::settings::Settings::loadSettings(const QString&)";
constexpr const char* kDeleteSignature = "bool velmora::ecs::settings::Settings::deleteSettings(const QString&)";

constexpr int kRestoredNoticeSeconds = 60;

// A name read from a file or given by another console used as one directory name.
bool isSafePathComponent(const QString& name)
{
    // The test for a leading point also refuses hidden names such as ".cache".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.startsWith(QLatin1Char('.'))) {
        return false;
    }
    // Either kind of slash would turn one name into a path: "a/b" would lead into a sub-directory
    // of "a". Letters of other alphabets and spaces are accepted.
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

bool ensureDirectory(const QString& path)
{
    // mkdir creates a single level, so callers work from the outer directory inwards.
    return QDir(path).exists() || QDir().mkdir(path);
}

// The user presets live in this sub-directory of the current configuration (and of a set).
const QString kPresetsDirName = QStringLiteral("presets");

// The sets directories of every user, whether or not the directory exists.
QStringList setsDirectoriesOfAllUsers(const QString& usersDirectory, const QString& setsDirName)
{
    QStringList directories;
    // Symbolic links are left out, so the recovery and clean-up that use this list do not follow a
    // link in place of a user's directory.
    const QStringList users =
        QDir(usersDirectory).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString& user : users) {
        directories.append(usersDirectory + user + QLatin1Char('/') + setsDirName);
    }
    return directories;
}

// A save cut short leaves its temporary file beside the settings file; it never completed,
// so nothing in it is the user's.
void removeInterruptedSaves(const QString& directory)
{
    // Hidden files are listed too, since a temporary file may have a name with a leading point.
    // Sub-directories are not searched, which is why the presets directory needs a call of its
    // own.
    const QFileInfoList files = QDir(directory).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : files) {
        // The name is tested first, so remove is reached only for files recognised as temporary.
        if (AtomicDirectory::isInterruptedSaveFile(file.fileName()) && QFile::remove(file.absoluteFilePath())) {
            ECS_LOG(WARNING) << "Removed the temporary file of an interrupted save: "
                             << file.absoluteFilePath().toStdString();
        }
    }
}

// Holds the saves of every settings object for the life of the guard.
class SavesHeld {
public:
    explicit SavesHeld(QList<SettingsFile*> files) : m_files(std::move(files))
    {
        for (SettingsFile* file : m_files) {
            file->holdSaves();
        }
    }
    // Releasing in the destructor covers each way out of the guarded scope, early returns
    // included.
    ~SavesHeld()
    {
        for (SettingsFile* file : m_files) {
            file->releaseSaves();
        }
    }
    // A copy would release the same objects a second time.
    SavesHeld(const SavesHeld&) = delete;
    SavesHeld& operator=(const SavesHeld&) = delete;

private:
    QList<SettingsFile*> m_files;
};

} // namespace

// The order matters: recover what an interrupted replacement left, create what is still missing,
// clear temporary files, and only then build the objects that use these directories. Each settings
// object gets this one as its QObject parent.
Settings::Settings(const application_settings::ApplicationPaths& paths, QObject* parent,
                   utils::TimeSource* timeSource)
    : QObject(parent), m_paths(paths)
{
    const QString separator = QDir::separator();
    const QString root = QString::fromStdString(m_paths[4]);

    // Ends with a separator, as do the paths derived from it, because later code appends names
    // directly.
    const QString applicationDirectory = root + separator + m_applicationDirName + separator;
    if (!QDir(applicationDirectory).exists() && !QDir().mkdir(applicationDirectory)) {
        ECS_LOG(ERROR) << "failed to create app config dir";
    }
    const QString usersDirectory = applicationDirectory + m_usersDirName + separator;
    const QString currentConfigDirectory = applicationDirectory + m_currentConfigDirName + separator;
    // A replacement cut short by a crash or a power cut may have left the current
    // configuration or a set missing; bring it back before anything is created in its place.
    AtomicDirectory::recover(applicationDirectory);
    for (const QString& setsDirectory : setsDirectoriesOfAllUsers(usersDirectory, m_setsDirName)) {
        AtomicDirectory::recover(setsDirectory);
    }
    ensureDirectory(usersDirectory);
    ensureDirectory(usersDirectory + m_defaultUserName + separator);
    ensureDirectory(currentConfigDirectory);
    m_directories = {applicationDirectory, currentConfigDirectory, usersDirectory};
    removeInterruptedSaves(currentConfigDirectory);
    // The presets directory may not exist yet; the listing is then empty and nothing happens.
    removeInterruptedSaves(currentConfigDirectory + kPresetsDirName);

    m_ecsSettings = new EcsSettings(currentConfigDirectory, this);
    // Loaded by the chart window once its scenes exist, not by loadSettings().
    m_chartSettings = new ChartSettings(currentConfigDirectory, QString::fromStdString(m_paths[5]), this);
    m_vesselSettings = new VesselSettings(currentConfigDirectory, this);
    m_groundingCheckSettings = new GroundingCheckSettings(currentConfigDirectory, this);
    m_targetsSettings = new TargetsSettings(currentConfigDirectory, this);
    m_echoSettings = new EchoSettings(currentConfigDirectory, this);
    m_commonData = new CommonData(currentConfigDirectory, this);
    m_sensorSettings = new SensorSettings(currentConfigDirectory, this);

    // Comes last because it is given this object and the settings objects must exist by then.
    // Without a time source from the caller, the system one is used.
    m_journal = new SettingsJournal(*this, timeSource != nullptr ? *timeSource : utils::TimeSource::system(), this);
    m_journal->start();
}

Settings::~Settings() = default;

// Accepts 1 to 15 characters: ASCII digits and letters, the Cyrillic block, underscore and hyphen.
// "Route_1" passes; "a.b", "my set" and a name of 16 characters do not. With points and slashes
// excluded, a valid name stays a single directory name.
bool Settings::isValidSetName(const QString& name)
{
    // The whole name: "$" alone would also match before a final line break.
    static const QRegularExpression rule(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Za-z\\x{0400}-\\x{04FF}_-]{1,15}")));
    return rule.match(name).hasMatch();
}

// Includes the chart settings, which loadSettings() leaves out: their saves must be held during a
// swap as well.
QList<SettingsFile*> Settings::settingsFiles() const
{
    return {m_ecsSettings,  m_chartSettings, m_vesselSettings, m_groundingCheckSettings, m_targetsSettings,
            m_echoSettings, m_commonData,    m_sensorSettings};
}

// The chain stops at the first object that fails, so the ones after it are not loaded in this
// call. The result is true only when all seven succeed.
bool Settings::loadSettings()
{
    const bool loaded = m_ecsSettings->loadSettings() && m_commonData->loadCommonData() &&
                        m_vesselSettings->loadSettings() && m_groundingCheckSettings->loadSettings() &&
                        m_echoSettings->loadSettings() && m_targetsSettings->loadSettings() &&
                        m_sensorSettings->loadSettings();
    // The clean-up runs once, after the first complete load. If loading fails, the leftovers stay
    // on disk and a later successful call removes them.
    if (loaded && !m_leftoversRemoved) {
        // The start runs on the directories as they are: what interrupted replacements left
        // beside them is no longer needed.
        m_leftoversRemoved = true;
        removeLeftovers();
    }
    return loaded;
}

// Visits the same places the constructor recovers: the application directory and each user's sets
// directory.
void Settings::removeLeftovers() const
{
    AtomicDirectory::removeLeftovers(m_directories.applicationDirectory);
    for (const QString& setsDirectory : setsDirectoriesOfAllUsers(m_directories.usersDirectory, m_setsDirName)) {
        AtomicDirectory::removeLeftovers(setsDirectory);
    }
}

// Returns the path with a closing separator, or an empty string when there is no usable user;
// callers treat empty as a reason to stop.
QString Settings::getCurrentUserDir()
{
    if (m_commonData == nullptr) {
        return {};
    }
    const QString user = m_commonData->getCommonData(CommonData::CURRENT_USER).toString();
    if (user.isEmpty()) {
        return {};
    }
    // The name comes from a settings value and becomes part of a path, so a value like ".." must
    // not lead out of the users directory.
    if (!isSafePathComponent(user)) {
        ECS_LOG(ERROR) << "invalid current user name: " << user.toStdString();
        return {};
    }
    if (!QDir(m_directories.usersDirectory).exists()) {
        ECS_LOG(ERROR) << "no current config";
        return {};
    }
    const QString directory = m_directories.usersDirectory + user + QDir::separator();
    if (!QDir(directory).exists()) {
        ECS_LOG(ERROR) << "no current user directory";
        return {};
    }
    return directory;
}

QStringList Settings::getCurrentUserConfigsList()
{
    const QString userDirectory = getCurrentUserDir();
    if (userDirectory.isEmpty()) {
        return {};
    }
    const QDir sets(userDirectory + m_setsDirName);
    if (!sets.exists()) {
        ECS_LOG(ERROR) << kListSignature << " no current user configs directory";
        return {};
    }
    // Returns bare directory names in no particular order; a caller that shows them has to sort
    // them itself.
    return sets.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
}

bool Settings::isConfigExists(QString name)
{
    // The match is exact, so "Night" does not find "night". Without a user or a sets directory the
    // list is empty and the answer is false.
    return getCurrentUserConfigsList().contains(name, Qt::CaseSensitive);
}

// The set name is checked before any path is built from it. An existing set of the same name is
// replaced as a whole, not merged with the new files.
bool Settings::saveSettings(QString name)
{
    if (name.isEmpty()) {
        return false;
    }
    if (!isValidSetName(name)) {
        ECS_LOG(ERROR) << kSaveSignature << " invalid set name: " << name.toStdString();
        return false;
    }
    const QString userDirectory = getCurrentUserDir();
    if (userDirectory.isEmpty()) {
        return false;
    }
    const QString setsDirectory = userDirectory + m_setsDirName + QDir::separator();
    ensureDirectory(setsDirectory);

    QString failedSource;
    // The files are first copied into a staging directory. If a copy fails, the lambda returns
    // false and failedSource supplies the file name for the log.
    const AtomicDirectory::Result result =
        AtomicDirectory::replace(setsDirectory + name, [&](const QString& staging) {
            return AtomicDirectory::copyTree(m_directories.currentConfigDirectory, staging, failedSource);
        });
    switch (result) {
    case AtomicDirectory::Result::Replaced:
        return true;
    case AtomicDirectory::Result::CreateFailed:
        ECS_LOG(ERROR) << kSaveSignature << " failed to create current configs";
        return false;
    case AtomicDirectory::Result::FillFailed:
        ECS_LOG(ERROR) << kSaveSignature << " failed to copy config file " << failedSource.toStdString();
        return false;
    case AtomicDirectory::Result::SwapFailed:
        ECS_LOG(ERROR) << kSaveSignature << " failed to remove current configs";
        return false;
    }
    return false;
}

// Two results come back: the return value tells how the directory swap went, and loaded tells
// whether the new files could be read. Replaced with loaded false means the configuration on disk
// has changed although the reload failed. setDirectory is either empty, for defaults, or a path
// with a closing separator, because the presets name is appended to it directly.
AtomicDirectory::Result Settings::replaceCurrentConfig(const QString& setDirectory, QString& failedSource,
                                                       bool& loaded)
{
    loaded = false;
    // No thread may write stale values into the new directory between the swap and the
    // reload; saves asked for meanwhile are written when the guard goes.
    SavesHeld held(settingsFiles());
    const AtomicDirectory::Result result =
        AtomicDirectory::replace(m_directories.currentConfigDirectory, [&](const QString& staging) {
            // An empty staging directory is a valid outcome here: the swap then leaves a
            // configuration without files for the reload to fill from the defaults.
            if (setDirectory.isEmpty()) {
                return true;
            }
            if (!AtomicDirectory::copyTree(setDirectory, staging, failedSource)) {
                return false;
            }
            // A set saved before presets travelled with it has none: the user keeps the
            // presets of today.
            const QString currentPresets = m_directories.currentConfigDirectory + kPresetsDirName;
            const QString stagingPresets = staging + kPresetsDirName;
            // Today's presets are copied only when the set has none and the current configuration
            // has some. If the set brings its own, those are used and today's are not merged in.
            if (QFileInfo(setDirectory + kPresetsDirName).isDir() || !QFileInfo(currentPresets).isDir()) {
                return true;
            }
            // The target directory is created before the tree is copied into it; a failure of
            // either step makes the whole filling fail.
            return QDir().mkdir(stagingPresets) &&
                   AtomicDirectory::copyTree(currentPresets, stagingPresets, failedSource);
        });
    if (result != AtomicDirectory::Result::Replaced) {
        return result;
    }
    // Runs while the saves are still held, so the objects take over the new values before a
    // waiting save can write.
    loaded = loadSettings();
    // Once the scenes follow the chart settings, they follow the new files too; otherwise
    // the next chart save would write the old values over the activated ones.
    if (loaded && m_chartSettings->isLoaded()) {
        loaded = m_chartSettings->loadSettings();
    }
    return result;
}

// The checks run from the name to the user, the current configuration, the sets directory and the
// set itself, so nothing is changed on disk until all of them have passed.
bool Settings::loadSettings(QString name)
{
    if (name.isEmpty()) {
        return false;
    }
    if (!isValidSetName(name)) {
        ECS_LOG(ERROR) << kLoadSignature << " invalid set name: " << name.toStdString();
        return false;
    }
    const QString userDirectory = getCurrentUserDir();
    if (userDirectory.isEmpty()) {
        return false;
    }
    if (!QDir(m_directories.currentConfigDirectory).exists()) {
        ECS_LOG(ERROR) << kLoadSignature << " no current config";
        return false;
    }
    const QString setsDirectory = userDirectory + m_setsDirName + QDir::separator();
    if (!QDir(setsDirectory).exists()) {
        ECS_LOG(ERROR) << kLoadSignature << " no current user configs directory";
        return false;
    }
    const QString setDirectory = setsDirectory + name + QDir::separator();
    if (!QDir(setDirectory).exists()) {
        ECS_LOG(ERROR) << kLoadSignature << " no selected config directory";
        return false;
    }
    QString failedSource;
    bool loaded = false;
    switch (replaceCurrentConfig(setDirectory, failedSource, loaded)) {
    case AtomicDirectory::Result::Replaced:
        // The swap alone is not success; the caller gets true only if the new files were also
        // read.
        return loaded;
    case AtomicDirectory::Result::CreateFailed:
        ECS_LOG(ERROR) << kLoadSignature << " failed to create current configs";
        return false;
    case AtomicDirectory::Result::FillFailed:
        ECS_LOG(ERROR) << kLoadSignature << " failed to copy config file " << failedSource.toStdString();
        return false;
    case AtomicDirectory::Result::SwapFailed:
        ECS_LOG(ERROR) << kLoadSignature << " failed to remove current configs";
        return false;
    }
    return false;
}

// Removes the stored set and does not touch the current configuration, even if that was loaded
// from this set.
bool Settings::deleteSettings(QString name)
{
    if (name.isEmpty()) {
        return false;
    }
    // This check matters most here, because the name becomes part of a path that is deleted.
    if (!isValidSetName(name)) {
        ECS_LOG(ERROR) << kDeleteSignature << " invalid set name: " << name.toStdString();
        return false;
    }
    const QString userDirectory = getCurrentUserDir();
    if (userDirectory.isEmpty()) {
        return false;
    }
    if (!QDir(m_directories.currentConfigDirectory).exists()) {
        ECS_LOG(ERROR) << kDeleteSignature << " no current config";
        return false;
    }
    const QString setsDirectory = userDirectory + m_setsDirName + QDir::separator();
    if (!QDir(setsDirectory).exists()) {
        ECS_LOG(ERROR) << kDeleteSignature << " no current user configs directory";
        return false;
    }
    const QString setDirectory = setsDirectory + name;
    if (!QDir(setDirectory).exists()) {
        ECS_LOG(ERROR) << kDeleteSignature << " no selected config directory";
        return false;
    }
    return AtomicDirectory::remove(setDirectory);
}

bool Settings::resetToDefaults()
{
    if (!QDir(m_directories.currentConfigDirectory).exists()) {
        ECS_LOG(ERROR) << "no current config";
        return false;
    }
    // Every object finds its file missing and creates it from its default resource.
    QString failedSource;
    bool loaded = false;
    // The empty path selects the branch that copies nothing. Afterwards loaded tells whether the
    // objects could be read again.
    switch (replaceCurrentConfig(QString(), failedSource, loaded)) {
    case AtomicDirectory::Result::Replaced:
        return loaded;
    case AtomicDirectory::Result::CreateFailed:
    case AtomicDirectory::Result::FillFailed:
        ECS_LOG(ERROR) << "failed to create current config";
        return false;
    case AtomicDirectory::Result::SwapFailed:
        ECS_LOG(ERROR) << "failed to remove current config";
        return false;
    }
    return false;
}

// QFile::remove also returns false when there is no such file, so false does not have to mean that
// a file was left behind.
bool Settings::deleteDefaultAppConfig()
{
    const QString path = QString::fromStdString(m_paths[5]) + QLatin1Char('/') + m_hostConfigDirName +
                         QLatin1Char('/') + m_defaultAppConfigName;
    const bool removed = QFile::remove(path);
    if (removed) {
        ECS_LOG(INFO) << "Deleted default app config file";
    }
    return removed;
}

// As with the default app config, a file that was already gone gives false and no log line.
bool Settings::deleteGraphicConfig()
{
    const bool removed = QFile::remove(systemPath(kGraphicFilePath));
    if (removed) {
        ECS_LOG(INFO) << "Deleted graphic config file";
    }
    return removed;
}

// Builds one text from the groups that report restored settings, in the order of the table. With
// Chart and Targets affected it reads "Load settings error: ", then " Chart" and " Targets" on
// lines of their own. CommonData has no entry, so it is not reported here.
QString Settings::restoredSettingsNotice() const
{
    struct Group {
        const SettingsFile* file;
        const char* line;
    };
    // QT_TR_NOOP only marks the texts for translation; the translation is looked up by tr when a
    // line is added, so it follows the language in use at that moment.
    const Group groups[] = {
        {m_ecsSettings, QT_TR_NOOP("\n System")},
        {m_chartSettings, QT_TR_NOOP("\n Chart")},
        {m_vesselSettings, QT_TR_NOOP("\n Vessel")},
        {m_groundingCheckSettings, QT_TR_NOOP("\n Grounding check")},
        {m_echoSettings, QT_TR_NOOP("\n Echosounder")},
        {m_targetsSettings, QT_TR_NOOP("\n Targets")},
        {m_sensorSettings, QT_TR_NOOP("\n Sensors")},
    };
    QString notice;
    for (const Group& group : groups) {
        if (group.file != nullptr && !group.file->getRestoredSettings().isEmpty()) {
            notice += tr(group.line);
        }
    }
    // The heading is added only if at least one group was found; an empty result tells
    // showRestoredSettings to stay silent.
    return notice.isEmpty() ? QString() : tr("Load settings error: ") + notice;
}

void Settings::showRestoredSettings() const
{
    const QString notice = restoredSettingsNotice();
    if (notice.isEmpty()) {
        return;
    }
    // Logged before the screen client is looked up, so the notice is recorded even when it cannot
    // be shown.
    ECS_LOG(WARNING) << notice.toStdString();
    IScreenMessagesClient* gui = App::GetInstance()->screenMessagesClient();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "Gui is nullptr";
        return;
    }
    gui->addMessage(notice, kRestoredNoticeSeconds);
}

} // namespace velmora::ecs::settings
