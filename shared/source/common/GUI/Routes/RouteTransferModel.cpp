/*
 * Keeps a list of sent and a list of received route transfers, shows one of them at a time as a
 * table, and exchanges route files and RRT sentences through the sensor manager. A sending exports
 * the route, writes the file to each receiver and, once a write is confirmed, sends an RRT naming
 * its block. A reception starts a record when the file arrives and completes it when the RRT with
 * the same block and sender comes; accepting or rejecting then goes back as an answering RRT. The
 * sensor callbacks move to the model's thread first, so the lists have no lock. initialize() sets
 * the folder without which neither list is loaded or saved.
 */
#include "GUI/Routes/RouteTransferModel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QThread>
#include <QTimerEvent>

#include <any>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>

#include "Clients/IVoyageProcessorClient.h"
#include "GUI/GuiBase.h"
#include "GUI/Routes/RoutesListModel.h"
#include "Settings/Settings.h"
#include "Voyage/Routes.h"
#include "app/App.h"
#include "logger/Log.h"
#include "routes/IRoutes.h"
#include "sdk/IVoyageParameters.h"
#include "sensors/ISensorManager.h"
#include "sensors/SensorRecords.h"
#include "utils/QueuedCall.h"
#include "utils/SystemPaths.h"
#include "utils/WholeFile.h"

namespace velmora::ecs::gui {

using vlmcommon::nmea::data::NmeaRRT;

namespace {

// The leading slash is needed: listPath() appends these names directly to the data folder.
const char* const kReceivedFile = "/receivedRoutes.json";
const char* const kSentFile = "/sentRoutes.json";
const QString kTransferTimeFormat = QStringLiteral("hh:mm:ss dd.MM.yyyy");

// These keys are the format of the stored lists. jsonToRTStruct() refuses a record that lacks one
// of them, so renaming or adding a key drops the records already on disk.
const QString kRouteName = QStringLiteral("RouteName");
const QString kRouteVersion = QStringLiteral("RouteVersion");
const QString kRouteChangedTime = QStringLiteral("RouteChangedTime");
const QString kIsMonitored = QStringLiteral("IsMonitored");
const QString kSenderSfi = QStringLiteral("SenderSfi");
const QString kReceiverSfi = QStringLiteral("ReceiverSfi");
const QString kTimeSent = QStringLiteral("TimeSent");
const QString kTimeReceived = QStringLiteral("TimeReceived");
const QString kTransferStatus = QStringLiteral("TransferStatus");
const QString kPathToFile = QStringLiteral("PathToFile");
const QString kBlockId = QStringLiteral("BlockId");
const QString kMessageId = QStringLiteral("MessageId");
const QString kIsProcessed = QStringLiteral("IsProcessed");
const QString kIsZipped = QStringLiteral("IsZipped");

// An integral JSON number that the type holds, else 0.
template <class T>
T transferInteger(const QJsonValue& value)
{
    // A number written as text, such as "5", is not converted: it counts as 0.
    if (!value.isDouble()) {
        return 0;
    }
    const double d = value.toDouble();
    // 3.5 gives 0, not 3. The finite test is needed because infinity equals its own truncation and
    // would pass the second one.
    if (!std::isfinite(d) || std::trunc(d) != d) {
        return 0;
    }
    // The bounds as doubles: the upper one of a 64-bit type is 2^63 (or 2^64), itself outside.
    const double low = static_cast<double>(std::numeric_limits<T>::min());
    const double high = static_cast<double>(std::numeric_limits<T>::max());
    // For int32_t the maximum 2147483647 is exact as a double and still accepted. For int64_t the
    // bound has been rounded up to 2^63, so it must be refused itself: casting it would be
    // undefined behaviour.
    if (d < low || (std::numeric_limits<T>::digits >= 53 ? d >= high : d > high)) {
        return 0;
    }
    return static_cast<T>(d);
}

// A message id: written as a double, the all-bits-set marker reads back as 2^64, which no
// uint64 holds, and stands for the marker again.
uint64_t messageIdOf(const QJsonValue& value)
{
    // The literal is 2^64 once it is a double, the value rtstructToJson() writes for the marker.
    // Without this case the marker would load as 0, and checkRouteToDelete() would take an
    // announced record for one still to be announced.
    if (value.isDouble() && value.toDouble() >= 18446744073709551615.0) {
        return UINT64_MAX;
    }
    return transferInteger<uint64_t>(value);
}

// Block 255 gives "Nff". The sending side puts this text into the file reference of its RRT and
// the receiving side stores it as blockId; the two are compared as plain text, so both must be
// made here.
QString hexBlock(uint32_t block)
{
    return QStringLiteral("N") + QString::number(block, 16);
}

// Both overloads give UTF-8, so a route name held as a wide string can be compared byte by byte
// with the name in a received RRT.
std::string transferText(const QString& value)
{
    return value.toStdString();
}

std::string transferText(const std::wstring& value)
{
    return QString::fromStdWString(value).toStdString();
}

// The canonical form of a directory, or its absolute form while it does not exist.
QString canonicalSpoolDirectory(const QString& directory)
{
    const QString canonical = QFileInfo(directory).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, which is what selects the
    // fallback.
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(directory).absoluteFilePath()) : canonical;
}

// The path must be canonical already, as only the directory is resolved here. The added slash
// keeps neighbours out: for the root /a/spool, /a/spool/x matches, while /a/spool2/x and /a/spool
// itself do not.
bool liesInsideDirectory(const QString& path, const QString& directory)
{
    const QString root = canonicalSpoolDirectory(directory);
    return !root.isEmpty() && path.startsWith(root + QLatin1Char('/'));
}

} // namespace

// Nothing is loaded here: the folder, the lists and the timer come with initialize().
RouteTransferModel::RouteTransferModel(QObject* parent) : QAbstractTableModel(parent) {}

RouteTransferModel::~RouteTransferModel() = default;

// The clock must count seconds since the epoch, because its values are stored as transfer times
// and shown as dates. An empty clock brings back the system time.
void RouteTransferModel::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

int64_t RouteTransferModel::now() const
{
    return m_clock ? m_clock() : QDateTime::currentSecsSinceEpoch();
}

// removeSpoolFile() deletes only files below this directory or the received one, so a new place
// for route files has to be made known there too.
QString RouteTransferModel::sentSpoolDirectory()
{
    return systemPath(QStringLiteral("/opt/velmora/zephra/var/spool/sentRoutes"));
}

QString RouteTransferModel::receivedSpoolDirectory()
{
    return systemPath(QStringLiteral("/opt/velmora/zephra/var/spool/receivedRoutes"));
}

// Decides whether a text from another station may become one component of a path. Refusing a
// leading dot also rules out "." and "..", and refusing separators keeps the text a single
// component; spaces and letters of other scripts pass. The length counts UTF-16 units, not bytes.
bool RouteTransferModel::isSafeSpoolName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxSpoolNameLength || name.startsWith(QLatin1Char('.'))) {
        return false;
    }
    for (const QChar c : name) {
        // The category test adds the control characters from 0x80 to 0x9f, which the two numeric
        // tests leave out.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f ||
            c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

bool RouteTransferModel::initialize()
{
    App* app = App::GetInstance();
    // Without settings the folder stays empty, and the transfers then live in memory only.
    if (settings::Settings* settings = app->GetSettings()) {
        m_dataFolder = QString::fromStdString(settings->getAppPaths()[4]) + QStringLiteral("/routes_plugin");
        if (!QDir().mkpath(m_dataFolder)) {
            ECS_LOG(ERROR) << "cannot create " << transferText(m_dataFolder);
        }
    }
    // The folder must be set by now, as both reads build their path from it. The results are not
    // needed: a list that has no file yet is left as it is.
    readJson(true);
    readJson(false);
    GuiBase* gui = app->GetGui();
    if (gui != nullptr && gui->m_routesListModel != nullptr) {
        connect(this, &RouteTransferModel::showInfo, gui->m_routesListModel, &RoutesListModel::showInfo);
    }
    // The identifier keeps a second call from starting a second timer.
    if (m_timerId == 0) {
        m_timerId = startTimer(kTimerMs, Qt::CoarseTimer);
    }
    // The list just loaded may hold routes nobody has decided on, so the flag is derived before
    // the first new announcement arrives.
    checkForWaitingRoutes();
    return true;
}

// ---------------------------------------------------------------------------------------
// Table

// A flat table: a cell has no children, as the views and the model checks expect.
int RouteTransferModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown().size());
}

int RouteTransferModel::columnCount(const QModelIndex& parent) const
{
    // The number of columns depends on the page, so a page change has to go through a model reset.
    return parent.isValid() ? 0 : (m_isReceivedPage ? kReceivedColumns : kSentColumns);
}

// The column is not looked at: each field has a role of its own, and all cells of a row answer a
// role alike. Only the index's row is checked against the list on show.
QVariant RouteTransferModel::data(const QModelIndex& index, int role) const
{
    const auto& records = shown();
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(records.size())) {
        return {};
    }
    const RouteTranserStruct& record = records[static_cast<size_t>(index.row())];
    const auto localTime = [](int64_t secs) {
        return QDateTime::fromSecsSinceEpoch(secs).toLocalTime().toString(kTransferTimeFormat);
    };
    switch (role) {
    case RouteNameRole:
        return QString::fromStdWString(record.routeName);
    case RouteVersionRole:
        return record.routeVersion;
    case RouteTimeChangedRole:
        // 0 marks an unknown change time; without this case it would show as a date in 1970.
        return record.changedTime == 0 ? tr("N/D") : localTime(record.changedTime);
    case SenderNameRole:
        return QString::fromStdString(record.senderSfi);
    case ReceiverNameRole:
        return QString::fromStdString(record.receiverSfi);
    case StatusRole:
        return record.transferStatus;
    case TimeSentRole:
        return localTime(record.timeSent);
    case TimeReceivedRole:
        return localTime(record.timeReceived);
    case IsMonitoredRole:
        return record.isMonitored;
    default:
        return {};
    }
}

QHash<int, QByteArray> RouteTransferModel::roleNames() const
{
    // Delegates reach the fields by these names. A new role needs an entry here as well as its
    // case in data().
    return {{RouteNameRole, "RouteNameRole"},   {RouteVersionRole, "RouteVersionRole"},
            {RouteTimeChangedRole, "RouteTimeChangedRole"}, {SenderNameRole, "SenderNameRole"},
            {ReceiverNameRole, "ReceiverNameRole"}, {StatusRole, "StatusRole"},
            {TimeSentRole, "TimeSentRole"},     {TimeReceivedRole, "TimeReceivedRole"},
            {IsMonitoredRole, "IsMonitoredRole"}};
}

// The list on show and the column count both follow this flag, so views must drop everything they
// know. The flag changes between the begin and end calls, where views expect the contents to
// change.
void RouteTransferModel::setIsReceivedPage(bool isReceivedPage)
{
    if (m_isReceivedPage == isReceivedPage) {
        return;
    }
    beginResetModel();
    m_isReceivedPage = isReceivedPage;
    endResetModel();
    emit isReceivedPageChanged(m_isReceivedPage);
}

void RouteTransferModel::setReceiversNames(const QStringList& receiversNames)
{
    // An equal list emits nothing, so bindings on the property are not evaluated again without
    // need.
    if (m_receiversNames == receiversNames) {
        return;
    }
    m_receiversNames = receiversNames;
    emit receiversNamesChanged(m_receiversNames);
}

void RouteTransferModel::setIsWaitingReceivedRoute(bool isWaitingReceivedRoute)
{
    if (m_isWaitingReceivedRoute == isWaitingReceivedRoute) {
        return;
    }
    m_isWaitingReceivedRoute = isWaitingReceivedRoute;
    emit isWaitingReceivedRouteChanged(m_isWaitingReceivedRoute);
}

// Only the received list counts: there 0 means that nobody has decided yet, while in a sent record
// it means that the answer is outstanding. The flag is derived and not counted, so code that
// changes a received status or removes a record has to call this afterwards.
void RouteTransferModel::checkForWaitingRoutes()
{
    const bool waiting = std::any_of(m_received.begin(), m_received.end(),
                                     [](const RouteTranserStruct& r) { return r.transferStatus == 0; });
    setIsWaitingReceivedRoute(waiting);
}

// The row belongs to the received list, whichever page is on show. The stored routes are asked by
// name, version and change time together. An empty text also stands for a bad row or an absent
// list model.
QString RouteTransferModel::isRouteExistInSystem(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_received.size())) {
        ECS_LOG(ERROR) << "bad index";
        return {};
    }
    GuiBase* gui = App::GetInstance()->GetGui();
    if (gui == nullptr || gui->m_routesListModel == nullptr) {
        return {};
    }
    const RouteTranserStruct& record = m_received[static_cast<size_t>(row)];
    return gui->m_routesListModel->checkIfRouteExist(QString::fromStdWString(record.routeName), record.routeVersion,
                                                     record.changedTime);
}

// False also stands for a bad row. The flag comes from the announcing RRT, not from this console's
// own voyage.
bool RouteTransferModel::isRouteMonitored(int row) const
{
    if (row < 0 || row >= static_cast<int>(m_received.size())) {
        ECS_LOG(ERROR) << "bad index";
        return false;
    }
    return m_received[static_cast<size_t>(row)].isMonitored;
}

// The row comes from the view, so it counts in the list on show.
void RouteTransferModel::removeRoute(int row)
{
    auto& records = list(m_isReceivedPage);
    if (row < 0 || row >= static_cast<int>(records.size())) {
        ECS_LOG(TRACE) << "bad index";
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    records.erase(records.begin() + row);
    endRemoveRows();
    saveJson(m_isReceivedPage);
    // The removed record may have been the last one waiting for a decision.
    checkForWaitingRoutes();
}

void RouteTransferModel::removeAllRoutes()
{
    // A reset is also valid for an empty list, where removing rows 0 to -1 would not be a legal
    // range.
    beginResetModel();
    list(m_isReceivedPage).clear();
    endResetModel();
    saveJson(m_isReceivedPage);
    checkForWaitingRoutes();
}

// New transfers go to row 0 and move every other record down by one, so a row number kept across
// an insertion no longer names the same record.
void RouteTransferModel::insertFront(bool received, RouteTranserStruct record)
{
    // Row signals may go out only for the list on show. For the other one the view's row count
    // does not change, and announcing an insertion would put the view out of step with the model.
    const bool visible = received == m_isReceivedPage;
    if (visible) {
        beginInsertRows(QModelIndex(), 0, 0);
    }
    list(received).push_front(std::move(record));
    if (visible) {
        endInsertRows();
    }
}

// Tells the views that a row changed; a negative column stands for the whole row. A change in the
// list not on show needs no signal, since the page change resets the model anyway.
void RouteTransferModel::announce(bool received, int row, int column)
{
    if (received != m_isReceivedPage) {
        return;
    }
    const int last = columnCount() - 1;
    emit dataChanged(index(row, column < 0 ? 0 : column), index(row, column < 0 ? last : column));
}

// ---------------------------------------------------------------------------------------
// Lists

QString RouteTransferModel::listPath(bool received) const
{
    return m_dataFolder + QLatin1String(received ? kReceivedFile : kSentFile);
}

// True means that something was found at the path, even if it did not parse, in which case the
// list is now empty. On false the list has not been touched.
bool RouteTransferModel::readJson(bool received)
{
    // Without the configuration root the lists stay in memory: never at the file system's root.
    if (m_dataFolder.isEmpty()) {
        return false;
    }
    const QString path = listPath(received);
    QByteArray content;
    QString readError;
    const utils::WholeFile::ReadResult read = utils::WholeFile::read(path, content, readError);
    if (read == utils::WholeFile::ReadResult::Missing || read == utils::WholeFile::ReadResult::Failed) {
        return false;
    }
    const int nul = content.indexOf('\0');
    // The text ends at the first NUL byte, so a file padded with zero bytes still loads when the
    // array before them is complete.
    if (nul >= 0) {
        content.truncate(nul);
    }
    QJsonParseError error{};
    // What is not a regular file is never read; it goes aside at the next save like a list
    // that does not parse.
    const QJsonDocument document =
        read == utils::WholeFile::ReadResult::Read ? QJsonDocument::fromJson(content, &error) : QJsonDocument();
    // Valid JSON is not enough: a single object at the top level is refused too, as the records
    // are the elements of an array.
    const bool parsed = read == utils::WholeFile::ReadResult::Read && error.error == QJsonParseError::NoError &&
                        document.isArray();
    if (!parsed) {
        ECS_LOG(ERROR) << "cannot read " << transferText(path) << ": "
                       << (read != utils::WholeFile::ReadResult::Read ? transferText(readError)
                           : error.error != QJsonParseError::NoError  ? transferText(error.errorString())
                                                                      : std::string("not a JSON array"));
    }
    // Slot 0 is the received list, slot 1 the sent one. The mark holds until the next save, which
    // then moves the file aside first; a list that parses clears it.
    m_badFile[received ? 0 : 1] = !parsed;
    const bool visible = received == m_isReceivedPage;
    // Only the list on show is known to the views, so reading the other one needs no reset.
    if (visible) {
        beginResetModel();
    }
    auto& records = list(received);
    records.clear();
    if (parsed) {
        const QJsonArray array = document.array();
        for (const QJsonValue& element : array) {
            RouteTranserStruct record;
            // A refused record is left out by itself and the others still load; the next save
            // writes the list without it. An element that is not an object turns into an empty one
            // and fails on its missing keys.
            if (jsonToRTStruct(element.toObject(), record)) {
                records.push_back(std::move(record));
            }
        }
    }
    if (visible) {
        endResetModel();
    }
    return true;
}

// Writes the whole list anew at each call. The callers here go on after a failure: it is logged,
// and the list in memory stays the valid one.
bool RouteTransferModel::saveJson(bool received)
{
    if (m_dataFolder.isEmpty()) {
        ECS_LOG(ERROR) << "no data folder: the " << (received ? "received" : "sent") << " routes are not saved";
        return false;
    }
    const QString path = listPath(received);
    QJsonArray array;
    for (const RouteTranserStruct& record : list(received)) {
        QJsonObject object;
        rtstructToJson(record, object);
        array.append(object);
    }
    const QByteArray bytes = QJsonDocument(array).toJson();
    bool& bad = m_badFile[received ? 0 : 1];
    if (bad) {
        // The list that did not parse stays beside the new one for whoever wants to look.
        QString keep;
        QString error;
        // This has to come before the write, which would otherwise find the old file still at the
        // path.
        if (utils::WholeFile::moveAside(path, keep, error)) {
            ECS_LOG(WARNING) << "kept the unreadable list as " << transferText(keep);
        }
        bad = false;
    }
    QString error;
    QString movedAside;
    const bool written =
        utils::WholeFile::write(path, bytes, error, &movedAside) == utils::WholeFile::WriteResult::Written;
    // Checked apart from the result, because the text can be set whether or not the write
    // succeeded.
    if (!movedAside.isEmpty()) {
        ECS_LOG(WARNING) << transferText(movedAside);
    }
    if (!written) {
        ECS_LOG(ERROR) << "cannot save " << transferText(path) << ": " << transferText(error);
    }
    return written;
}

// Strict about keys and lenient about types: each key must be present, but a value of the wrong
// type becomes an empty text, 0 or false. On false the record may be partly filled and has to be
// dropped.
bool RouteTransferModel::jsonToRTStruct(const QJsonObject& object, RouteTranserStruct& record)
{
    static const QString keys[] = {kRouteName,    kRouteVersion, kRouteChangedTime, kIsMonitored, kSenderSfi,
                                   kReceiverSfi,  kTimeSent,     kTimeReceived,     kTransferStatus,
                                   kPathToFile,   kBlockId,      kMessageId,        kIsProcessed, kIsZipped};
    for (const QString& key : keys) {
        if (!object.contains(key)) {
            return false;
        }
    }
    record.routeName = object.value(kRouteName).toString().toStdWString();
    record.routeVersion = transferInteger<int32_t>(object.value(kRouteVersion));
    record.changedTime = transferInteger<int64_t>(object.value(kRouteChangedTime));
    record.isMonitored = object.value(kIsMonitored).toBool();
    record.senderSfi = object.value(kSenderSfi).toString().toStdString();
    record.receiverSfi = object.value(kReceiverSfi).toString().toStdString();
    record.timeSent = transferInteger<int64_t>(object.value(kTimeSent));
    record.timeReceived = transferInteger<int64_t>(object.value(kTimeReceived));
    record.pathToFile = object.value(kPathToFile).toString().toStdString();
    record.blockId = object.value(kBlockId).toString().toStdString();
    record.messageId = messageIdOf(object.value(kMessageId));
    record.isProcessed = object.value(kIsProcessed).toBool();
    record.isZipped = object.value(kIsZipped).toBool();
    const int status = transferInteger<int32_t>(object.value(kTransferStatus));
    // The range is that of the statuses in RouteTranserStruct. A stored 6 refuses the whole
    // record, while 2.5 is no integer and reads as 0, waiting.
    if (status < -1 || status > 5) {
        return false;
    }
    record.transferStatus = status;
    return true;
}

// Writes every key that jsonToRTStruct() demands; a field added on one side has to be added on the
// other. The result is true in every case.
bool RouteTransferModel::rtstructToJson(const RouteTranserStruct& record, QJsonObject& object)
{
    object.insert(kRouteName, QString::fromStdWString(record.routeName));
    object.insert(kRouteVersion, record.routeVersion);
    // JSON numbers are doubles, exact for integers up to 2^53, which leaves ample room for seconds
    // since the epoch.
    object.insert(kRouteChangedTime, static_cast<double>(record.changedTime));
    object.insert(kIsMonitored, record.isMonitored);
    object.insert(kSenderSfi, QString::fromStdString(record.senderSfi));
    object.insert(kReceiverSfi, QString::fromStdString(record.receiverSfi));
    object.insert(kTimeSent, static_cast<double>(record.timeSent));
    object.insert(kTimeReceived, static_cast<double>(record.timeReceived));
    object.insert(kTransferStatus, record.transferStatus);
    object.insert(kPathToFile, QString::fromStdString(record.pathToFile));
    object.insert(kBlockId, QString::fromStdString(record.blockId));
    // The all-bits-set marker is rounded to 2^64 here; messageIdOf() turns it back.
    object.insert(kMessageId, static_cast<double>(record.messageId));
    object.insert(kIsProcessed, record.isProcessed);
    object.insert(kIsZipped, record.isZipped);
    return true;
}

// ---------------------------------------------------------------------------------------
// Exchange

bool RouteTransferModel::repost(std::function<void()> call)
{
    // False means that the caller is on the model's thread already and carries on itself. True
    // means that the call has been queued there, and the caller must return at once without
    // touching the lists.
    if (QThread::currentThread() == thread()) {
        return false;
    }
    utils::QueuedCall::post(this, std::move(call));
    return true;
}

// The first enabled sensor of the Route type in the order of the configuration; empty when there
// is none or no manager. It is looked up for every sending, so a changed configuration takes
// effect with the next one.
std::string RouteTransferModel::getCurrentRouteSensorId()
{
    const auto manager = App::GetInstance()->getSensorManager();
    if (!manager) {
        ECS_LOG(ERROR) << "sensorManager is nulltpr";
        return {};
    }
    std::vector<sensors::SensorConfig> configs;
    manager->getSensorConfigs(configs);
    for (const sensors::SensorConfig& config : configs) {
        if (config.type == sensors::SensorType::Route && config.enabled) {
            return config.id;
        }
    }
    return {};
}

bool RouteTransferModel::isActiveRouteSensor()
{
    return !getCurrentRouteSensorId().empty();
}

// One export serves all receivers: the file is made once, then each receiver gets a write and a
// record of its own. The records wait as status 0 until updateSendRouteStatus() announces the file
// and the receiver's answer comes in.
void RouteTransferModel::sendRouteToReceivers(int routeIndex, const QStringList& receiversList, bool isZip)
{
    App* app = App::GetInstance();
    GuiBase* gui = app->GetGui();
    const auto dbManager = app->getRoutesDatabaseManager();
    const auto sensorManager = app->getSensorManager();
    if (gui == nullptr || !dbManager || !sensorManager) {
        ECS_LOG(ERROR) << "Gui or routesDbManager or sensorManager is nullptr";
        return;
    }
    if (gui->m_routesListModel == nullptr) {
        ECS_LOG(ERROR) << "RouteListModel is nullptr";
        return;
    }
    std::shared_ptr<Route> route;
    if (!gui->m_routesListModel->getRouteByIndex(routeIndex, route) || !route) {
        ECS_LOG(ERROR) << "Failed to get route";
        return;
    }
    const QString name = QString::fromStdWString(route->name);
    // The page refuses other names; the file is named after the route, so the rule holds here too.
    static const QRegularExpression kSendableName(QStringLiteral("\\A[A-Za-z0-9_]+\\z"));
    // The anchors cover the whole text: "Kiel_2" passes, while "Kiel 2", "../x" and an empty name
    // do not. Unlike a dollar sign, \z does not let a trailing line break through.
    if (!kSendableName.match(name).hasMatch()) {
        ECS_LOG(ERROR) << "route name not allowed for sending: " << transferText(name);
        return;
    }
    const QString directory = sentSpoolDirectory();
    QDir().mkpath(directory);
    // The export has to be finished before the loop, since writeFile() is given the path and not
    // the contents.
    if (!dbManager->exportRouteFile(*route, directory.toStdWString(), isZip)) {
        ECS_LOG(ERROR) << "Failed to create temp route rtz";
        return;
    }
    const std::string sensorId = getCurrentRouteSensorId();
    if (sensorId.empty()) {
        ECS_LOG(ERROR) << "No working route sensor";
        return;
    }
    // The exporter is given only the directory, so this has to match the name it gives the file:
    // the route's name with .rtzp when zipped, else .rtz.
    const QString path = directory + QLatin1Char('/') + name + (isZip ? QStringLiteral(".rtzp") : QStringLiteral(".rtz"));
    for (const QString& sfi : receiversList) {
        std::map<sensors::WriteOption, std::any> options;
        options[sensors::WriteOption::IsFile] = true;
        options[sensors::WriteOption::Destinations] = std::vector<std::string>{sfi.toStdString()};
        options[sensors::WriteOption::MimeType] = std::string(isZip ? "application/zip" : "application/xml");
        options[sensors::WriteOption::Header] = std::vector<std::string>{isZip ? "RTZP/1.0\r\n" : "RTZ/1.0\r\n"};
        const uint64_t number = sensorManager->writeFile(sensorId, path.toStdString(), options);
        // 0 means that the write was not taken. That receiver gets no record, and the others are
        // still served.
        if (number == 0) {
            continue;
        }
        ECS_LOG(TRACE) << "SEND ROUTE: " << transferText(name) << " TO SFI: " << transferText(sfi) << " msg id: " << number;
        RouteTranserStruct record;
        record.routeName = route->name;
        record.routeVersion = route->version;
        record.changedTime = route->timeChanged;
        record.receiverSfi = sfi.toStdString();
        record.transferStatus = 0;
        // The reply timeout counts from here. The later RRT does not move it.
        record.timeSent = now();
        record.pathToFile = path.toStdString();
        record.isProcessed = false;
        // The number is the only link between this record and the write status that comes later.
        record.messageId = number;
        insertFront(false, std::move(record));
    }
    // One save covers all receivers.
    saveJson(false);
}

// The second half of a sending: once the file is written, the receiver is told which route it is
// and in which block it came. A failed write changes nothing here; its record stays at 0 until the
// timeout sets it to 5.
void RouteTransferModel::updateSendRouteStatus(const sensors::SensorWriteStatus& status)
{
    // The status is captured by value, as the reference is gone when the queued call runs. A
    // status from another thread waits in the queue until sendRouteToReceivers() has returned, so
    // its record is already in the list.
    if (repost([this, status] { updateSendRouteStatus(status); })) {
        return;
    }
    if (!status.success || status.messageNumber == 0) {
        return;
    }
    const auto sensorManager = App::GetInstance()->getSensorManager();
    if (!sensorManager) {
        ECS_LOG(ERROR) << "sensorManager is nulltpr";
        return;
    }
    auto it = std::find_if(m_sent.begin(), m_sent.end(), [&status](const RouteTranserStruct& r) {
        // The second condition skips records whose RRT has already gone out, so a repeated status
        // does not announce a route twice.
        return r.messageId == status.messageNumber && !r.isProcessed;
    });
    if (it == m_sent.end()) {
        return;
    }
    QString sentence;
    if (!createRrtSentence(*it, sentence)) {
        ECS_LOG(ERROR) << "Failed to create RRT";
        return;
    }
    // The block number of the file just written, 0 when the property is absent. The receiver finds
    // the file by it.
    const uint32_t block = sensors::getMEIProperty<uint32_t>(status.properties, 10, 0);
    ECS_LOG(TRACE) << "SOMETHING: " << block;
    std::map<sensors::WriteOption, std::any> options;
    // What is written now is the sentence itself, not the path of a file.
    options[sensors::WriteOption::IsFile] = false;
    options[sensors::WriteOption::Destinations] = std::vector<std::string>{it->receiverSfi};
    options[sensors::WriteOption::FileReference] = hexBlock(block).toStdString();
    const std::string sensorId = getCurrentRouteSensorId();
    if (sensorId.empty()) {
        ECS_LOG(ERROR) << "No working route sensor";
        return;
    }
    // Nothing in the record has changed up to this point, so after a failure it still counts as
    // not announced and its file is kept.
    if (sensorManager->writeFile(sensorId, sentence.toStdString(), options) == 0) {
        ECS_LOG(ERROR) << "Failed to send RRT";
        return;
    }
    ECS_LOG(TRACE) << "SEND RRT FOR ROUTE " << transferText(it->routeName) << " TO SFI " << it->receiverSfi;
    it->transferStatus = 0;
    it->isProcessed = true;
    // This has to come before checkRouteToDelete(), which would otherwise count this very record
    // as still to be announced and keep the file.
    it->messageId = kAnnounced;
    announce(false, static_cast<int>(it - m_sent.begin()));
    const RouteTranserStruct record = *it;
    checkRouteToDelete(record);
    saveJson(false);
}

// Builds the announcing RRT. The status is 'M' with the active waypoint when the current voyage's
// route has the same name, else 'A'. On false the output text is unchanged.
bool RouteTransferModel::createRrtSentence(const RouteTranserStruct& record, QString& out)
{
    App* app = App::GetInstance();
    const auto sensorManager = app->getSensorManager();
    if (!sensorManager) {
        ECS_LOG(ERROR) << "sensorManager is nullptr";
        return false;
    }
    IVoyageProcessorClient* voyage = app->voyageProcessorClient();
    if (voyage == nullptr) {
        ECS_LOG(ERROR) << "voyageprocessor is nullptr";
        return false;
    }
    std::wstring activeName;
    uint32_t activeWaypoint = 0;
    if (const std::shared_ptr<Route> active = voyage->getVoyage()) {
        activeName = active->name;
        QVariant value;
        const auto parameters = voyage->lastVoyageParameters();
        if (parameters && parameters->getParameter(0, value)) {
            bool ok = false;
            const uint waypoint = value.toUInt(&ok);
            // A value that is no number, like a missing one, leaves the waypoint at 0.
            activeWaypoint = ok ? waypoint : 0;
        }
    }
    NmeaRRT rrt;
    // The talker is the first two characters of this station's own SFI: "EI0001" gives "$EI".
    rrt.address = "$" + sensorManager->getOwnSfi().substr(0, 2);
    rrt.routeName = transferText(record.routeName);
    rrt.routeVersion = std::to_string(record.routeVersion);
    // Without a voyage the active name is empty; the first test keeps a route without a name from
    // matching it.
    if (!activeName.empty() && activeName == record.routeName) {
        rrt.routeStatus = 'M';
        rrt.activeWaypoint = activeWaypoint;
    } else {
        rrt.routeStatus = 'A';
    }
    const std::string sentence = rrt.serialize();
    // An empty sentence means that the fields could not be put into an RRT, so nothing may be
    // sent.
    if (sentence.empty()) {
        ECS_LOG(ERROR) << "RRT does not fit route " << rrt.routeName;
        return false;
    }
    out = QString::fromStdString(sentence);
    return true;
}

// Answers the station that a route came from. Unlike an announcement, the write carries no
// FileReference, and that is how readRrtSentention() at the other end tells the two apart.
// Failures are only logged: the decision already stored in the record stands.
void RouteTransferModel::sendAnswerRrt(const RouteTranserStruct& record, NmeaRRT::IntendedAppStatus status)
{
    const auto sensorManager = App::GetInstance()->getSensorManager();
    if (!sensorManager) {
        ECS_LOG(ERROR) << "sensorManager is nulltpr";
        return;
    }
    NmeaRRT rrt;
    rrt.address = "$" + sensorManager->getOwnSfi().substr(0, 2);
    rrt.routeName = transferText(record.routeName);
    rrt.routeVersion = std::to_string(record.routeVersion);
    // Repeats what the sender said about its route; whether this console monitors it plays no
    // part.
    rrt.routeStatus = record.isMonitored ? 'M' : 'A';
    rrt.secondStatus = 'A';
    rrt.intendedAppStatus = status;
    const std::string sentence = rrt.serialize();
    std::map<sensors::WriteOption, std::any> options;
    options[sensors::WriteOption::IsFile] = false;
    options[sensors::WriteOption::Destinations] = std::vector<std::string>{record.senderSfi};
    const std::string sensorId = getCurrentRouteSensorId();
    if (sensorId.empty()) {
        ECS_LOG(ERROR) << "No working route sensor";
        return;
    }
    if (sentence.empty() || sensorManager->writeFile(sensorId, sentence, options) == 0) {
        ECS_LOG(ERROR) << "sending error";
    }
}

// False means only that the deletion itself failed. An empty path, a file that is already gone and
// a refused path all count as done, so that the callers can complete their decision.
bool RouteTransferModel::removeSpoolFile(const std::string& pathText)
{
    const QString path = QString::fromStdString(pathText);
    const QFileInfo info(path);
    if (pathText.empty() || !info.exists()) {
        return true;
    }
    // The path may come from the stored list. Links and ".." are resolved before the comparison,
    // so spool/../x is judged by where it really leads.
    const QString canonical = info.canonicalFilePath();
    const bool inSent = liesInsideDirectory(canonical, sentSpoolDirectory());
    const bool inReceived = liesInsideDirectory(canonical, receivedSpoolDirectory());
    if (!inSent && !inReceived) {
        ECS_LOG(ERROR) << "refused to delete a route file outside the spool directories: " << pathText;
        return true;
    }
    try {
        std::filesystem::remove(std::filesystem::path(canonical.toStdString()));
        const QString parent = QFileInfo(canonical).absolutePath();
        // Holds only for a file exactly one directory below the received spool. Deleting
        // spool/EI0001_N5/a.rtz takes EI0001_N5 along; for spool/a.rtz the parent is the spool
        // itself, which must stay.
        if (inReceived && QFileInfo(parent).absolutePath() == canonicalSpoolDirectory(receivedSpoolDirectory())) {
            // The announcement's own directory goes with its file, when nothing else lies in it;
            // the decision is taken either way.
            std::error_code kept;
            // remove() takes a directory only when it is empty, and this overload reports through
            // the error code, so a directory that is still in use does not end in the catch block.
            std::filesystem::remove(std::filesystem::path(parent.toStdString()), kept);
        }
    } catch (const std::exception& e) {
        ECS_LOG(ERROR) << "failed to remove route: " << e.what();
        return false;
    }
    return true;
}

// The exported file is shared by all receivers of one sending, so it goes only when no record of
// the same name, version and change time is still to be announced. With three receivers, the first
// two confirmed writes leave it in place and the third deletes it. True means deleted or still
// needed.
bool RouteTransferModel::checkRouteToDelete(const RouteTranserStruct& record)
{
    if (!App::GetInstance()->getRoutesDatabaseManager()) {
        ECS_LOG(ERROR) << "routeDbManager is nullptr";
        return false;
    }
    const bool waiting = std::any_of(m_sent.begin(), m_sent.end(), [&record](const RouteTranserStruct& r) {
        return r.messageId != kAnnounced && r.routeName == record.routeName &&
               r.routeVersion == record.routeVersion && r.changedTime == record.changedTime;
    });
    if (waiting) {
        return true;
    }
    return removeSpoolFile(record.pathToFile);
}

// The first half of a reception: only the file, its sender and its block are known. The record
// keeps status -1 and an empty name until readRrtSentention() finds it by block and sender.
void RouteTransferModel::addNewReceivedRoute(const sensors::SensorBinaryDataEvent& event)
{
    if (repost([this, event] { addNewReceivedRoute(event); })) {
        return;
    }
    if (!event.data) {
        ECS_LOG(ERROR) << "failed to read MEI properties";
        return;
    }
    const auto& properties = event.data->properties;
    const std::string mime = sensors::getMEIProperty<std::string>(properties, 8, std::string());
    const uint32_t block = sensors::getMEIProperty<uint32_t>(properties, 10, 0);
    const std::string sender = sensors::getMEIProperty<std::string>(properties, 0, std::string());
    // An absent block number is not refused: it counts as 0 and gives the blockId "N0". Without a
    // sender, however, no announcement could ever be matched.
    if (mime.empty() || sender.empty()) {
        ECS_LOG(ERROR) << "failed to read MEI properties";
        return;
    }
    RouteTranserStruct record;
    record.senderSfi = sender;
    record.pathToFile = event.data->filePath;
    record.blockId = hexBlock(block).toStdString();
    const size_t slash = mime.rfind('/');
    // "application/zip", which a zipped sending uses, gives "zip"; a type without a slash is
    // compared whole. The flag later selects the file extension and how the file is read.
    record.isZipped = (slash == std::string::npos ? mime : mime.substr(slash + 1)) == "zip";
    record.timeReceived = now();
    record.isProcessed = false;
    ECS_LOG(ERROR) << "GET ROUTE " << transferText(record.routeName) << " FROM SFI " << sender;
    insertFront(true, std::move(record));
}

// Handles both directions of the exchange: an RRT without a file reference is an answer about a
// route sent from here, one with a reference announces a file that has been received.
void RouteTransferModel::readRrtSentention(const sensors::SensorDataEvent& event)
{
    if (repost([this, event] { readRrtSentention(event); })) {
        return;
    }
    const auto rrt = std::dynamic_pointer_cast<sensors::RouteSentenceRRT>(event.data);
    if (!rrt) {
        ECS_LOG(ERROR) << "cast error";
        return;
    }
    const std::string reference = sensors::getMEIProperty<std::string>(rrt->properties, 3, std::string());
    const std::string sender = sensors::getMEIProperty<std::string>(rrt->properties, 0, std::string());
    if (sender.empty()) {
        ECS_LOG(ERROR) << "No sfi with rrt sentence";
        return;
    }
    if (reference.empty()) {
        ECS_LOG(ERROR) << "GET RRT WITH ANSWER ABOUT " << rrt->routeName << " FROM SFI " << sender;
        // New records stand at the front, so when a route was sent to the same station more than
        // once, the answer goes to the latest sending.
        auto it = std::find_if(m_sent.begin(), m_sent.end(), [&](const RouteTranserStruct& r) {
            return transferText(r.routeName) == rrt->routeName && std::to_string(r.routeVersion) == rrt->routeVersion &&
                   r.receiverSfi == sender;
        });
        if (it == m_sent.end()) {
            ECS_LOG(ERROR) << "failed to find sent route with given sfi and route name";
            return;
        }
        const int row = static_cast<int>(it - m_sent.begin());
        // An error outranks the intended status, which is not looked at in this case.
        if (rrt->secondStatus == 'E') {
            it->transferStatus = 4;
            announce(false, row);
            return;
        }
        // 'A' gives 1, received; 'V' gives 2, rejected; 'N' gives 3, not compatible; another
        // letter leaves the status alone. The current status is not asked, so a late answer still
        // replaces the 5 of a timeout.
        switch (rrt->intendedAppStatus) {
        case 'P': it->transferStatus = 0; break;
        case 'A': it->transferStatus = 1; break;
        case 'N': it->transferStatus = 3; break;
        case 'V': it->transferStatus = 2; break;
        default: break;
        }
        announce(false, row);
        saveJson(false);
        checkForWaitingRoutes();
        return;
    }

    ECS_LOG(ERROR) << "GET RRT WITH INFO ABOUT " << rrt->routeName << " FROM SFI " << sender;
    if (!App::GetInstance()->getRoutesDatabaseManager()) {
        ECS_LOG(ERROR) << "routeDbManager is nullptr";
        return;
    }
    const QString spool = receivedSpoolDirectory();
    QDir().mkpath(spool);
    // The file must have arrived before its announcement. Records already announced are skipped,
    // because a restarted station may use the same block number again for another file.
    auto it = std::find_if(m_received.begin(), m_received.end(), [&](const RouteTranserStruct& r) {
        return r.blockId == reference && r.senderSfi == sender && !r.isProcessed;
    });
    if (it == m_received.end()) {
        ECS_LOG(TRACE) << "Failed to find received route with given block id and sfi";
        return;
    }
    // The name and the sender come from another station and become parts of a path.
    const QString name = QString::fromStdString(rrt->routeName);
    const QString senderText = QString::fromStdString(sender);
    if (!isSafeSpoolName(name) || !isSafeSpoolName(senderText)) {
        ECS_LOG(ERROR) << "refused the announcement of route \"" << rrt->routeName << "\" from SFI " << sender
                       << ": not a safe file name";
        return;
    }
    // Each announcement has a directory of its own: two waiting routes of one name keep their files.
    // A station that restarted numbers its blocks anew, so a directory of an earlier announcement
    // may carry the same sender and block: a new one is taken beside it.
    const QString base = spool + QLatin1Char('/') + senderText + QLatin1Char('_') + QString::fromStdString(reference);
    QString directory = base;
    // For sender EI0001 and reference Na the names tried are EI0001_Na, EI0001_Na_2, EI0001_Na_3
    // and so on; the first one that does not exist is taken.
    for (int again = 2; QFileInfo::exists(directory); ++again) {
        if (again > kMaxAnnouncementDirectories) {
            ECS_LOG(ERROR) << "refused the announcement of route \"" << rrt->routeName << "\" from SFI " << sender
                           << ": no free spool directory";
            return;
        }
        directory = base + QLatin1Char('_') + QString::number(again);
    }
    const QString target = directory + QLatin1Char('/') + name + (it->isZipped ? QStringLiteral(".rtzp") : QStringLiteral(".rtz"));
    // The directory has to be made first, as only an existing path has a canonical form. Comparing
    // that form also catches a link that leads out of the spool.
    if (!QDir().mkpath(directory) || !liesInsideDirectory(QFileInfo(directory).canonicalFilePath(), spool)) {
        ECS_LOG(ERROR) << "refused the announcement of route \"" << rrt->routeName << "\": outside the spool";
        return;
    }
    // QFile::copy() never overwrites, so an existing target would make it fail.
    if (QFileInfo::exists(target)) {
        QFile::remove(target);
    }
    if (!QFile::copy(QString::fromStdString(it->pathToFile), target)) {
        ECS_LOG(TRACE) << "failed to copy route file";
        // rmdir() removes only an empty directory, so it takes back just what was made for this
        // announcement.
        QDir().rmdir(directory);
        return;
    }
    // Only now that the copy exists may the arrived file go; after a failed copy it is still in
    // its place.
    QFile::remove(QString::fromStdString(it->pathToFile));
    int version = 0;
    int64_t changed = 0;
    const auto dbManager = App::GetInstance()->getRoutesDatabaseManager();
    // The version and the change time are read from the route file itself, while the name and the
    // monitored flag come from the RRT.
    if (!dbManager || !dbManager->readRouteFile(target.toStdWString(), it->isZipped, version, changed)) {
        ECS_LOG(ERROR) << "Failed to read rtz file";
        // Nothing will ever decide on a file that cannot be read: its copy and the directory
        // made for it would stay in the spool for good.
        if (!QFile::remove(target) || !QDir().rmdir(directory)) {
            ECS_LOG(ERROR) << "failed to remove the unreadable route file " << target.toStdString();
        }
        return;
    }
    // The record is filled in only after the file could be read, so it never shows a route that
    // cannot be imported for want of a readable file.
    it->routeVersion = version;
    it->changedTime = changed;
    it->pathToFile = target.toStdString();
    it->routeName = name.toStdWString();
    it->transferStatus = 0;
    it->isProcessed = true;
    it->isMonitored = rrt->routeStatus == 'M';
    // Tells the sender that the route has arrived and waits for a decision. The iterator is still
    // valid, as nothing has been inserted or removed since the search.
    sendAnswerRrt(*it, NmeaRRT::IntendedAppStatus::Pending);
    announce(true, static_cast<int>(it - m_received.begin()));
    saveJson(true);
    checkForWaitingRoutes();
}

// saveMode 0 imports the route as it is, 1 imports it and deletes the stored route dublicateUid, 2
// imports it under a new name. The index belongs to the received list, whichever page is on show.
bool RouteTransferModel::acceptRoute(int index, const QString& dublicateUid, int saveMode)
{
    if (index < 0 || index >= static_cast<int>(m_received.size())) {
        ECS_LOG(ERROR) << "bad index";
        return false;
    }
    // An identifier names a route to replace, which contradicts mode 0; the call is refused before
    // anything changes.
    if (saveMode == 0 && !dublicateUid.isEmpty()) {
        ECS_LOG(ERROR) << "bad function usage";
        return false;
    }
    Routes* routes = App::GetInstance()->GetRoutes();
    if (routes == nullptr) {
        ECS_LOG(ERROR) << "routes is nullptr";
        return false;
    }
    if (saveMode < 0 || saveMode > 2) {
        return false;
    }
    RouteTranserStruct& record = m_received[static_cast<size_t>(index)];
    const QString path = QString::fromStdString(record.pathToFile);
    // "Kiel" becomes "Kiel_copy" in mode 2; the other modes pass an empty name.
    const QString newName = saveMode == 2 ? QString::fromStdWString(record.routeName) + QStringLiteral("_copy") : QString();
    // An overwrite imports first: a failed import keeps the stored route.
    const bool imported = routes->importRoute(path, record.isZipped, newName);
    // If this deletion fails, both routes are kept and the transfer still counts as received,
    // because the import itself succeeded.
    if (imported && saveMode == 1 && !routes->deleteRoute(dublicateUid)) {
        ECS_LOG(ERROR) << "failed to delete the overwritten route " << transferText(dublicateUid);
    }
    record.transferStatus = imported ? 1 : 3;
    announce(true, index, 4);
    // The spool file goes whether the import succeeded or not, as the decision on it has been
    // taken.
    if (!removeSpoolFile(record.pathToFile)) {
        return false;
    }
    saveJson(true);
    // The answer follows from the same result as the stored status, so both stations record the
    // same outcome.
    sendAnswerRrt(record, imported ? NmeaRRT::IntendedAppStatus::Accepted : NmeaRRT::IntendedAppStatus::NotAccepted);
    checkForWaitingRoutes();
    emit showInfo(imported ? tr("Import successful") : tr("Import failure"));
    return true;
}

// Works like acceptRoute() without the import: mark the record, delete the spool file, save, then
// answer the sender.
bool RouteTransferModel::rejectRoute(int index)
{
    if (index < 0 || index >= static_cast<int>(m_received.size())) {
        ECS_LOG(ERROR) << "bad index";
        return false;
    }
    App* app = App::GetInstance();
    // Checked before the record is touched, so that a route is not marked as rejected when there
    // is no manager to send the answer through.
    if (!app->getRoutesDatabaseManager() || !app->getSensorManager()) {
        ECS_LOG(ERROR) << "sensorManager or routeDbManager is nullptr";
        return false;
    }
    RouteTranserStruct& record = m_received[static_cast<size_t>(index)];
    record.transferStatus = 2;
    announce(true, index, 4);
    if (!removeSpoolFile(record.pathToFile)) {
        return false;
    }
    saveJson(true);
    sendAnswerRrt(record, NmeaRRT::IntendedAppStatus::Rejected);
    checkForWaitingRoutes();
    return true;
}

// Marks sent routes whose answer is overdue. Only status 0 can expire, so a final answer is never
// overwritten.
void RouteTransferModel::checkForRepliesTimeout()
{
    const int64_t current = now();
    bool changed = false;
    for (size_t row = 0; row < m_sent.size(); ++row) {
        RouteTranserStruct& record = m_sent[row];
        // The comparison is strict: a record is still waiting when exactly kReplyTimeoutSecs have
        // passed and expires one second later.
        if (record.transferStatus == 0 && current - record.timeSent > kReplyTimeoutSecs) {
            record.transferStatus = 5;
            announce(false, static_cast<int>(row));
            changed = true;
        }
    }
    // One save for the whole pass, and none when nothing expired, as this runs at every tick of
    // the timer.
    if (changed) {
        saveJson(false);
    }
}

// The model starts a single timer, in initialize(), so the event's identifier needs no check.
void RouteTransferModel::timerEvent(QTimerEvent*)
{
    checkForRepliesTimeout();
}

} // namespace velmora::ecs::gui
