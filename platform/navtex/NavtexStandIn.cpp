#include "navtex/NavtexStandIn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include "navtex/NavtexCoordinateParser.h"
#include "navtex/NavtexMessageFile.h"
#include "utils/WholeFile.h"

static void initNavtexSampleResources() { Q_INIT_RESOURCE(navtex_samples); }

namespace platform {

using velmora::NavtexFilter;
using velmora::NavtexMessage;
using velmora::NavtexMessageHeader;
using velmora::ecs::utils::WholeFile;

namespace {
constexpr const char* kSuffix = ".ntx";
constexpr const char* kFiltersFile = "filters.json";
constexpr int kEventNavtexReceived = 70;
constexpr int kFrequencies = 4;
// Subjects a receiver cannot refuse: navigational and meteorological warnings, search and
// rescue information and further navigational warnings.
constexpr const char kMandatorySubjects[] = "ABDL";

bool contains(const std::list<char>& letters, char letter)
{
    return std::find(letters.begin(), letters.end(), letter) != letters.end();
}

QString letters(const std::list<char>& list)
{
    QString out;
    for (char letter : list) {
        out += QLatin1Char(letter);
    }
    return out;
}

std::list<char> letterList(const QString& text)
{
    std::list<char> out;
    for (QChar c : text) {
        if (c.unicode() < 256) {
            out.push_back(static_cast<char>(c.unicode()));
        }
    }
    return out;
}

NavtexMessage sampleFrom(const QString& path)
{
    initNavtexSampleResources();
    QFile file(path);
    NavtexMessage message;
    QString error;
    if (!file.open(QIODevice::ReadOnly) || !NavtexMessageFile::parse(file.readAll(), message, error)) {
        qWarning("NAVTEX sample %s unusable: %s", qPrintable(path), qPrintable(error));
    }
    return message;
}
} // namespace

NavtexStandIn::NavtexStandIn(std::shared_ptr<DispatcherStandIn> dispatcher, std::weak_ptr<velmora::logger::ILogger> logger)
    : m_dispatcher(dispatcher), m_logger(std::move(logger))
{
}

InterfaceInfo NavtexStandIn::interfaceInfo() const
{
    InterfaceInfo info;
    info.id = "navtex";
    info.uuid = "0748f206-ac6f-4793-96fa-a94877a1d9e8";
    info.name = "INavtexPlugin";
    info.version = "v0.0.0";
    info.description = "NAVTEX receiver stand-in";
    return info;
}

std::shared_ptr<INavtex> NavtexStandIn::getNavtex()
{
    return std::shared_ptr<INavtex>(shared_from_this(), static_cast<INavtex*>(this));
}

NavtexFilter NavtexStandIn::acceptAll()
{
    NavtexFilter filter;
    for (char c = 'A'; c <= 'X'; ++c) {
        filter.transmitters.push_back(c);
    }
    for (char c = 'A'; c <= 'L'; ++c) {
        filter.subjects.push_back(c);
    }
    return filter;
}

void NavtexStandIn::log(velmora::logger::LogSeverity severity, const QString& text) const
{
    if (auto logger = m_logger.lock()) {
        logger->log(severity, "[Navtex] " + text.toStdString());
    }
}

QString NavtexStandIn::messagePath(uint32_t id) const
{
    return m_directory + QLatin1Char('/') + QString::number(id) + QLatin1String(kSuffix);
}

bool NavtexStandIn::takeFailure(Operation operation)
{
    const auto it = m_failures.find(operation);
    if (it == m_failures.end()) {
        return false;
    }
    m_failures.erase(it);
    return true;
}

bool NavtexStandIn::open(const QString& directory)
{
    std::map<uint32_t, NavtexMessage> messages;
    if (!QDir().mkpath(directory)) {
        log(velmora::logger::ERROR, "cannot create the message store " + directory);
        return false;
    }
    const QFileInfoList files = QDir(directory).entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        bool numbered = false;
        const uint32_t id = file.completeBaseName().toUInt(&numbered);
        QByteArray bytes;
        QString error;
        NavtexMessage message;
        if (!numbered || id == 0) {
            error = QStringLiteral("its name is no message id");
        } else if (WholeFile::read(file.filePath(), bytes, error) == WholeFile::ReadResult::Read) {
            NavtexMessageFile::parse(bytes, message, error);
        }
        if (!error.isEmpty()) {
            log(velmora::logger::WARNING, "skipped " + file.filePath() + ": " + error);
            continue;
        }
        messages.emplace(id, std::move(message));
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_directory = directory;
        m_messages = std::move(messages);
        for (auto& [id, message] : m_messages) {
            message.id = id;
        }
    }
    loadFilters();
    return true;
}

void NavtexStandIn::loadFilters()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_filters.clear();
    if (m_directory.isEmpty()) {
        return;
    }
    const QString path = m_directory + QLatin1Char('/') + kFiltersFile;
    QByteArray bytes;
    QString error;
    const auto read = WholeFile::read(path, bytes, error);
    if (read == WholeFile::ReadResult::Missing) {
        return;
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (read != WholeFile::ReadResult::Read || !document.isObject()) {
        log(velmora::logger::WARNING, "filters " + path + " unusable, every message accepted: " +
                                          (error.isEmpty() ? parseError.errorString() : error));
        return;
    }
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        const int frequency = it.key().toInt(&ok);
        if (!ok || frequency < 0 || frequency >= kFrequencies) {
            continue;
        }
        const QJsonObject entry = it.value().toObject();
        m_filters[frequency] =
            NavtexFilter{letterList(entry.value("transmitters").toString()), letterList(entry.value("subjects").toString())};
    }
}

bool NavtexStandIn::saveFilters(QString& error) const
{
    if (m_directory.isEmpty()) {
        return true;
    }
    QJsonObject object;
    for (const auto& [frequency, filter] : m_filters) {
        object.insert(QString::number(frequency),
                      QJsonObject{{"transmitters", letters(filter.transmitters)}, {"subjects", letters(filter.subjects)}});
    }
    return WholeFile::write(m_directory + QLatin1Char('/') + kFiltersFile, QJsonDocument(object).toJson(), error) ==
           WholeFile::WriteResult::Written;
}

bool NavtexStandIn::writeMessage(const NavtexMessage& message, uint32_t id, QString& error) const
{
    if (m_directory.isEmpty()) {
        return true;
    }
    return WholeFile::write(messagePath(id), NavtexMessageFile::format(message), error) == WholeFile::WriteResult::Written;
}

std::vector<NavtexMessage> NavtexStandIn::samples()
{
    std::vector<NavtexMessage> out;
    initNavtexSampleResources();
    const QStringList names = QDir(QStringLiteral(":/platform/navtex/stored")).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        out.push_back(sampleFrom(QStringLiteral(":/platform/navtex/stored/") + name));
    }
    return out;
}

NavtexMessage NavtexStandIn::arrivalSample()
{
    return sampleFrom(QStringLiteral(":/platform/navtex/arrival.ntx"));
}

bool NavtexStandIn::seedSamples()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_messages.empty()) {
            return false;
        }
    }
    for (const NavtexMessage& sample : samples()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const uint32_t id = m_messages.empty() ? 1 : m_messages.rbegin()->first + 1;
        QString error;
        if (!writeMessage(sample, id, error)) {
            log(velmora::logger::ERROR, "cannot store a sample: " + error);
            return false;
        }
        m_messages[id] = sample;
        m_messages[id].id = id;
    }
    return true;
}

bool NavtexStandIn::addMessage(NavtexMessage message, uint32_t* id)
{
    uint32_t stored = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!NavtexMessageFile::isValidCode(message.code)) {
            log(velmora::logger::WARNING, "dropped a message with the identifier " + QString::fromStdString(message.code));
            return false;
        }
        const auto filter = m_filters.find(message.frequency);
        const char station = message.code[0];
        const char subject = message.code[1];
        if (filter != m_filters.end() &&
            (!contains(filter->second.transmitters, station) ||
             (!contains(filter->second.subjects, subject) && std::string(kMandatorySubjects).find(subject) == std::string::npos))) {
            log(velmora::logger::INFO, "filtered out " + QString::fromStdString(message.code));
            return false;
        }
        // A repeated identifier is not received twice; serial 00 always is.
        const bool repeated = message.code.compare(2, 2, "00") != 0 &&
                              std::any_of(m_messages.begin(), m_messages.end(),
                                          [&](const auto& entry) { return entry.second.code == message.code; });
        if (repeated) {
            log(velmora::logger::INFO, "already received " + QString::fromStdString(message.code));
            return false;
        }
        stored = m_messages.empty() ? 1 : m_messages.rbegin()->first + 1;
        message.id = stored;
        message.coordinates.clear();
        QString error;
        if (!writeMessage(message, stored, error)) {
            log(velmora::logger::ERROR, "cannot store " + QString::fromStdString(message.code) + ": " + error);
            return false;
        }
        m_messages[stored] = std::move(message);
    }
    if (id != nullptr) {
        *id = stored;
    }
    if (auto dispatcher = m_dispatcher.lock()) {
        dispatcher->inject(kEventNavtexReceived, std::any(), DispatcherStandIn::EventIdentity::now("navtex"));
    }
    return true;
}

bool NavtexStandIn::deleteMessage(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (takeFailure(Operation::DeleteMessage) || m_messages.count(id) == 0) {
        return false;
    }
    if (!m_directory.isEmpty() && !QFile::remove(messagePath(id)) && QFileInfo::exists(messagePath(id))) {
        log(velmora::logger::ERROR, "cannot delete " + messagePath(id));
        return false;
    }
    m_messages.erase(id);
    return true;
}

bool NavtexStandIn::markAsRead(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_messages.find(id);
    if (takeFailure(Operation::MarkAsRead) || it == m_messages.end()) {
        return false;
    }
    if (!it->second.unread) {
        return true;
    }
    NavtexMessage read = it->second;
    read.unread = false;
    QString error;
    if (!writeMessage(read, id, error)) {
        log(velmora::logger::ERROR, "cannot mark " + messagePath(id) + " as read: " + error);
        return false;
    }
    it->second.unread = false;
    return true;
}

bool NavtexStandIn::getMessageHeaders(std::vector<NavtexMessageHeader>& out)
{
    out.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (takeFailure(Operation::GetMessageHeaders)) {
        return false;
    }
    out.reserve(m_messages.size());
    for (const auto& entry : m_messages) {
        out.push_back(static_cast<const NavtexMessageHeader&>(entry.second));
    }
    return true;
}

bool NavtexStandIn::getMessage(uint32_t id, NavtexMessage& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_messages.find(id);
    if (takeFailure(Operation::GetMessage) || it == m_messages.end()) {
        return false;
    }
    out = it->second;
    return true;
}

void NavtexStandIn::setFilter(int frequency, const NavtexFilter& filter)
{
    if (frequency < 0 || frequency >= kFrequencies) {
        log(velmora::logger::ERROR, QString("no frequency %1 for a filter").arg(frequency));
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_filters[frequency] = filter;
    QString error;
    if (!saveFilters(error)) {
        log(velmora::logger::ERROR, "cannot store the filters: " + error);
    }
}

bool NavtexStandIn::getFilter(int frequency, NavtexFilter& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (takeFailure(Operation::GetFilter) || frequency < 0 || frequency >= kFrequencies) {
        return false;
    }
    const auto it = m_filters.find(frequency);
    out = it != m_filters.end() ? it->second : acceptAll();
    return true;
}

bool NavtexStandIn::parseCoordinates(const std::string& text, std::vector<QGeoCoordinate>& out)
{
    out.clear();
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_parseCalls;
        m_parseRelease.wait(lock, [this] { return !m_parsesHeld; });
        if (takeFailure(Operation::ParseCoordinates)) {
            return false;
        }
    }
    out = NavtexCoordinateParser::parse(text);
    return true;
}

void NavtexStandIn::failNext(Operation operation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures.insert(operation);
}

void NavtexStandIn::holdParses(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_parsesHeld = hold;
    }
    m_parseRelease.notify_all();
}

int NavtexStandIn::parseCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_parseCalls;
}

size_t NavtexStandIn::messageCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages.size();
}

} // namespace platform
