/*
 * Moves routes between files and the SQL store. An import reads the file's text, unpacked when
 * zipped, parses it, gives the route a new uid and adds it to the store; an export checks the
 * name, writes the RTZ text, packs it when asked and writes the file. Input that is turned down
 * goes through refuse, which keeps the reason for lastRefusal besides logging it. Failures that a
 * test asks for are held here for the file operations and in the store for the others. m_mutex is
 * held for short accesses to the shared members, m_importMutex for the whole choice of a uid.
 */
#include "RoutesStandIn.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "RtzReader.h"
#include "RtzText.h"
#include "RtzWriter.h"
#include "RtzpPackage.h"
#include "utils/WholeFile.h"

namespace platform {

using velmora::logger::ERROR;
using velmora::logger::INFO;
using velmora::logger::LogSeverity;
using velmora::logger::WARNING;

namespace {

int64_t systemSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}
} // namespace

// An empty clock is replaced by the system's, so m_clock can be called without a test. The store
// is made in the body, when m_logger is already set, because its callback logs through this
// object.
RoutesStandIn::RoutesStandIn(RoutesDbLocation location, std::weak_ptr<velmora::logger::ILogger> logger, Clock clock)
    : m_logger(std::move(logger)), m_clock(clock ? std::move(clock) : Clock(systemSeconds))
{
    m_store = std::make_shared<RouteSqlStore>(std::move(location),
                                              [this](LogSeverity severity, const QString& text) { log(severity, text); });
}

RoutesStandIn::~RoutesStandIn() = default;

RoutesDbLocation RoutesStandIn::defaultLocation(const QString& configRoot)
{
    return RoutesDbLocation::sqlite(configRoot + QStringLiteral("/routes_db/routes.sqlite"));
}

InterfaceInfo RoutesStandIn::interfaceInfo() const
{
    return {"routes", kInterfaceId, "IRoutes", "v0.0.1", "Routes database stand-in", {}};
}

void RoutesStandIn::acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) {}

void RoutesStandIn::interfaceIsRegistered(std::string) {}

void RoutesStandIn::allInterfacesIsRegistered() {}

std::shared_ptr<IRoutesDatabaseManager> RoutesStandIn::getRoutesDatabaseManager()
{
    return shared_from_this();
}

// The caller gets no ownership: it must lock the pointer for each use and expect null once the
// store is gone.
std::weak_ptr<IRoutesDb> RoutesStandIn::getRoutesDb()
{
    return m_store;
}

// The logger is held weakly, so once its owner has let it go the lines are dropped without an
// error.
void RoutesStandIn::log(LogSeverity severity, const QString& text) const
{
    if (auto logger = m_logger.lock()) {
        logger->log(severity, "[RoutesDb] " + text.toStdString());
    }
}

// The lock ends before the call to log: m_mutex is not recursive, and a logger that asked for
// lastRefusal under it would block for good.
void RoutesStandIn::refuse(const QString& text)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastRefusal = text;
    }
    log(WARNING, text);
}

// The multiset counts the requests. Erasing by iterator takes out one of them, where erasing by
// value would take out all equal ones: after two failNext calls for an import, two imports fail.
bool RoutesStandIn::takeFailure(RoutesDbOperation operation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_failures.find(operation);
    if (it == m_failures.end()) {
        return false;
    }
    m_failures.erase(it);
    return true;
}

// The length is counted in UTF-8 bytes, not in characters: 250 bytes are the most that pass, which
// 125 letters of two bytes each already fill.
bool RoutesStandIn::isSafeFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.startsWith(QLatin1Char('.'))) {
        return false;
    }
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f ||
            c.category() == QChar::Other_Control) {
            return false;
        }
    }
    // Room for the longest extension, ".rtzp", within a file name of 255 bytes.
    return name.toUtf8().size() + 5 <= 255;
}

// Gives the route text and the base name, the latter from the package or from the path. Each
// failure has gone through refuse by the time false is returned, so callers add no message of
// their own.
bool RoutesStandIn::readFileText(const QString& path, bool zipped, QByteArray& text, QString& baseName)
{
    QString error;
    if (zipped) {
        if (!RtzpPackage::read(path, text, baseName, error)) {
            refuse(QStringLiteral("refused route file %1: %2").arg(path, error));
            return false;
        }
        return true;
    }
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile()) {
        refuse(QStringLiteral("refused route file %1: no such file").arg(path));
        return false;
    }
    // Looked at before the file is opened, so that an oversized file is turned down without
    // reading it.
    if (info.size() > RtzReader::kMaxBytes) {
        refuse(QStringLiteral("refused route file %1: %2 bytes, above the limit of %3")
                   .arg(path)
                   .arg(info.size())
                   .arg(RtzReader::kMaxBytes));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("refused route file %1: %2").arg(path, file.errorString()));
        return false;
    }
    // The file may have grown since its size was taken. Asking for one byte above the limit tells
    // a file of exactly the limit, which passes, from a longer one, without reading the rest.
    text = file.read(RtzReader::kMaxBytes + 1);
    if (text.size() > RtzReader::kMaxBytes) {
        refuse(QStringLiteral("refused route file %1: above the limit of %2 bytes").arg(path).arg(RtzReader::kMaxBytes));
        return false;
    }
    // Only the last suffix is cut: "North.v2.rtz" gives "North.v2".
    baseName = info.completeBaseName();
    return true;
}

bool RoutesStandIn::importRouteFile(const std::wstring& pathText, std::wstring& newUid, bool zipped,
                                    const std::wstring& newName)
{
    const QString path = RtzText::fromWide(pathText);
    // A failure made for a test is logged but does not go through refuse, so lastRefusal keeps its
    // earlier text.
    if (takeFailure(RoutesDbOperation::ImportRouteFile)) {
        log(WARNING, QStringLiteral("import of %1 failed as the test asked").arg(path));
        return false;
    }
    QByteArray text;
    QString baseName;
    if (!readFileText(path, zipped, text, baseName)) {
        return false;
    }
    Route route;
    QString error;
    RtzReader::Options options;
    // With a base name given, the reader also demands that the route's name match it.
    options.fileBaseName = baseName;
    if (!RtzReader::read(text, options, route, error)) {
        refuse(QStringLiteral("refused route file %1: %2").arg(path, error));
        return false;
    }
    // Set after the read, so the file's own name has been compared with the file name before the
    // new one takes its place.
    if (!newName.empty()) {
        route.name = newName;
    }
    // A verdict written by another console was reached with its chart and its ship: here the
    // route is not checked until it is checked against ours.
    route.checkStatus = 0;
    // A new uid from the current second, or the next free one.
    std::lock_guard<std::mutex> lock(m_importMutex);
    // If the clock gives 1700000000 and that uid and the next are taken, the route becomes
    // 1700000002. The lock is held from here to the insert, so two imports of this object cannot
    // settle on the same number.
    int64_t candidate = m_clock();
    for (int attempt = 0; attempt < 100000; ++attempt, ++candidate) {
        route.uid = std::to_wstring(candidate);
        if (m_store->contains(route.uid)) {
            continue;
        }
        // A failed insert has two meanings, told apart by asking again whether the uid exists.
        // Without that, a broken store would be tried again with number after number.
        if (!m_store->addRoute(route)) {
            if (m_store->contains(route.uid)) {
                continue; // taken meanwhile by another writer of the database
            }
            log(ERROR, QStringLiteral("cannot store the route of %1").arg(path));
            return false;
        }
        newUid = route.uid;
        log(INFO, QStringLiteral("imported %1 as route uid:%2").arg(path, RtzText::fromWide(route.uid)));
        return true;
    }
    log(ERROR, QStringLiteral("no free uid for the route of %1").arg(path));
    return false;
}

bool RoutesStandIn::exportRouteToMedia(const std::wstring& mediumRoot, const Route& route, bool zipped)
{
    return exportInto(route, RtzText::fromWide(mediumRoot), zipped, RoutesDbOperation::ExportRouteToMedia);
}

bool RoutesStandIn::exportRouteFile(const Route& route, const std::wstring& directory, bool zipped)
{
    return exportInto(route, RtzText::fromWide(directory), zipped, RoutesDbOperation::ExportRouteFile);
}

bool RoutesStandIn::exportInto(const Route& route, const QString& directory, bool zipped, RoutesDbOperation operation)
{
    const QString name = RtzText::fromWide(route.name);
    if (takeFailure(operation)) {
        log(WARNING, QStringLiteral("export of route \"%1\" failed as the test asked").arg(name));
        return false;
    }
    // The name becomes part of the path below, so it is checked before anything is written.
    if (!isSafeFileName(name)) {
        refuse(QStringLiteral("refused to export route uid:%1: its name \"%2\" is not a safe file name")
                   .arg(RtzText::fromWide(route.uid), name));
        return false;
    }
    // A package carries RTZ 1.2 whatever setExportVersion chose; the choice applies to plain
    // files.
    RtzVersion version = RtzVersion::V1_2;
    if (!zipped) {
        std::lock_guard<std::mutex> lock(m_mutex);
        version = m_exportVersion;
    }
    QByteArray text;
    QString error;
    if (!RtzWriter::write(route, version, RtzWriter::Purpose::Export, text, error)) {
        refuse(QStringLiteral("refused to export route \"%1\" as RTZ %2: %3").arg(name, rtzVersionText(version), error));
        return false;
    }
    QByteArray bytes = text;
    if (zipped && !RtzpPackage::write(name, text, bytes, error)) {
        log(ERROR, QStringLiteral("cannot package route \"%1\": %2").arg(name, error));
        return false;
    }
    const QString path = directory + QLatin1Char('/') + name + (zipped ? QStringLiteral(".rtzp") : QStringLiteral(".rtz"));
    QString writeError;
    // Logged before the result is looked at, so the note about a file moved aside is not lost when
    // the write itself fails.
    QString movedAside;
    const auto written = velmora::ecs::utils::WholeFile::write(path, bytes, writeError, &movedAside);
    if (!movedAside.isEmpty()) {
        log(WARNING, movedAside);
    }
    if (written != velmora::ecs::utils::WholeFile::WriteResult::Written) {
        log(ERROR, QStringLiteral("cannot write %1: %2").arg(path, writeError));
        return false;
    }
    log(INFO, QStringLiteral("exported route \"%1\" to %2").arg(name, path));
    return true;
}

// The whole text is parsed and must be acceptable, though two values are used. They are set on
// success only; a route without the velmora extension gives version 1 and time 0.
bool RoutesStandIn::readRouteFile(const std::wstring& pathText, bool zipped, int& version, int64_t& changedSecs)
{
    const QString path = RtzText::fromWide(pathText);
    if (takeFailure(RoutesDbOperation::ReadRouteFile)) {
        log(WARNING, QStringLiteral("reading %1 failed as the test asked").arg(path));
        return false;
    }
    QByteArray text;
    QString baseName;
    if (!readFileText(path, zipped, text, baseName)) {
        return false;
    }
    Route route;
    QString error;
    // Only the version and the time are asked for: a received file may have been renamed.
    if (!RtzReader::read(text, RtzReader::Options{}, route, error)) {
        refuse(QStringLiteral("refused route file %1: %2").arg(path, error));
        return false;
    }
    version = route.version;
    changedSecs = route.timeChanged;
    return true;
}

QString RoutesStandIn::dataDir() const
{
    const RoutesDbLocation& where = m_store->location();
    return where.kind == RoutesDbLocation::Kind::Sqlite ? QFileInfo(where.sqlitePath).absolutePath() : QString();
}

bool RoutesStandIn::seed(const Route& route)
{
    return m_store->seed(route);
}

// The file operations are queued here because their checks are in this class; the others go on to
// the store, which keeps its own queue.
void RoutesStandIn::failNext(RoutesDbOperation operation)
{
    switch (operation) {
    case RoutesDbOperation::ImportRouteFile:
    case RoutesDbOperation::ExportRouteToMedia:
    case RoutesDbOperation::ExportRouteFile:
    case RoutesDbOperation::ReadRouteFile: {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failures.insert(operation);
        return;
    }
    default:
        m_store->failNext(operation);
    }
}

bool RoutesStandIn::corrupt(const QString& uid)
{
    return m_store->corrupt(uid.toStdWString());
}

bool RoutesStandIn::storedText(const QString& uid, QByteArray& text)
{
    return m_store->storedText(uid.toStdWString(), text);
}

// An unknown text returns false and leaves the version in force as it was.
bool RoutesStandIn::setExportVersion(const QString& version)
{
    RtzVersion chosen;
    if (version == QLatin1String("1.0")) {
        chosen = RtzVersion::V1_0;
    } else if (version == QLatin1String("1.1")) {
        chosen = RtzVersion::V1_1;
    } else if (version == QLatin1String("1.2")) {
        chosen = RtzVersion::V1_2;
    } else {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_exportVersion = chosen;
    return true;
}

// Returns a copy made under the lock. The text stays until the next refusal: a later success does
// not clear it.
QString RoutesStandIn::lastRefusal() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastRefusal;
}

} // namespace platform
