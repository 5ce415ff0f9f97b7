/*
 * Keeps a cache of message headers as a table and reaches it from the views through an owned
 * proxy, so row numbers that come in are proxy rows and are mapped back first. A deletion goes to
 * the NAVTEX module and then reloads the cache. loadMessage has to succeed before a parse is
 * useful, since the parse reads the loaded message. The text travels to a pool job in a shared
 * ParseJob, and the result comes back through the watcher to the message and then to the object
 * editor. The job touches the ParseJob and not the model.
 */
#include "GUI/Navtex/NavtexModel.h"

#include <QDateTime>
#include <QtConcurrent>

#include <sys/prctl.h>

#include <exception>
#include <new>

#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesAttributesModel.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesObjectEditorModel.h"
#include "GUI/ManualUpdates/ManualUpdates.h"
#include "GUI/Navtex/NavtexSortFilterProxyModel.h"
#include "GUI/Navtex/QmlNavtexMessage.h"
#include "app/App.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

const char* const NavtexModel::kParseThreadName = "NavtexM parse msg";

namespace {
const QString kInformationAttribute = QStringLiteral("Information");

// Null when there is no App or it has no module, so each caller tests the result. No strong
// reference is kept between calls.
std::shared_ptr<INavtex> navtexModule()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->getNavtex() : nullptr;
}

// Walks from the GUI to the editor model and gives null at the first absent link.
ManualUpdatesObjectEditorModel* objectEditor()
{
    GuiBase* gui = SceneServices::gui();
    ManualUpdates* manualUpdates = gui != nullptr ? gui->m_manualUpdates : nullptr;
    return manualUpdates != nullptr ? manualUpdates->getManualUpdatesObjectEditorModel() : nullptr;
}
} // namespace

// What one parse is given and what it found, handed between the GUI thread and the pool job
// under its own lock.
struct NavtexModel::ParseJob {
    std::mutex mutex;
    std::string text;
    // Weak, so that a job waiting in the pool does not keep the module alive.
    std::weak_ptr<INavtex> navtex;
    // Written once by the job and moved out by onParseFinished; empty when the parse failed.
    std::vector<QGeoCoordinate> coordinates;
};

NavtexModel::NavtexModel(QObject* parent) : QAbstractTableModel(parent)
{
    // A QMap lists its values in key order, so frequencies() follows the numeric values of these
    // constants and not the order written here.
    m_frequencies = {{velmora::NotOverAir, tr("Not over air")},
                     {velmora::F490, tr("490 KHz")},
                     {velmora::F518, tr("518 KHz")},
                     {velmora::F4209_5, tr("4209.5 KHz")}};
    m_subjects = {{QChar('A'), tr("Navigational warnings")},
                  {QChar('B'), tr("Meteorological warnings")},
                  {QChar('C'), tr("Ice reports")},
                  {QChar('D'), tr("Search and rescue information, etc")},
                  {QChar('E'), tr("Meteorological forecasts")},
                  {QChar('F'), tr("Pilot and VTS service messages")},
                  {QChar('G'), tr("AIS service messages")},
                  {QChar('H'), tr("LORAN messages")},
                  {QChar('I'), tr("Not used")},
                  {QChar('J'), tr("GNSS messages regarding PRN status")},
                  {QChar('K'), tr("Other aid messages")},
                  {QChar('L'), tr("Other navigational warnings")}};
    // A child of this model, so Qt deletes it along with the model.
    m_proxy = new NavtexSortFilterProxyModel(this);
    m_proxy->setSourceModel(this);
    // Connected before a parse can start. The watcher lives on the model's thread, so the slot
    // runs there and not on the pool thread.
    connect(&m_parseWatcher, &QFutureWatcher<void>::finished, this, &NavtexModel::onParseFinished);
    // Newest messages first. data() gives the same value in each column of a row, so the role
    // decides the order and the column only has to exist.
    sortColumn(1, QStringLiteral("DateTimeRole"), Qt::DescendingOrder);
}

NavtexModel::~NavtexModel()
{
    // Cut before the wait, so that a parse ending meanwhile does not call onParseFinished on a
    // model being destroyed.
    m_parseWatcher.disconnect(this);
    m_parseWatcher.waitForFinished();
}

bool NavtexModel::initialize()
{
    return true;
}

int NavtexModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

int NavtexModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

// A to L come from the table, M to U read as not used, V to Y give an empty text and Z means no
// message. Characters below A take the first branch and those above Z the last; neither has a
// table entry, so the result is empty. Case is not folded: 'a' gives an empty text too.
QString NavtexModel::subjectText(QChar letter) const
{
    if (letter <= QChar('L')) {
        return m_subjects.value(letter);
    }
    if (letter <= QChar('U')) {
        return tr("Not used");
    }
    if (letter <= QChar('Y')) {
        return QString();
    }
    if (letter == QChar('Z')) {
        return tr("No message");
    }
    return m_subjects.value(letter);
}

// The value depends on row and role alone; the column is only checked for range. Roles outside the
// list, Qt::DisplayRole among them, give an invalid QVariant.
QVariant NavtexModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 ||
        index.row() >= static_cast<int>(m_headers.size()) || index.column() < 0 || index.column() >= kColumns) {
        return {};
    }
    const velmora::NavtexMessageHeader& header = m_headers[static_cast<size_t>(index.row())];
    const QString code = QString::fromUtf8(header.code.data(), static_cast<int>(header.code.size()));
    // A code cut short names no station, subject or number.
    const bool wholeCode = code.size() >= 4;
    // With the code "QA42" the transmitter is "Q", the subject letter A gives "Navigational
    // warnings", and the number is "42".
    switch (role) {
    case IndexRole:
        return static_cast<uint>(header.id);
    case TransmitterRole:
        return wholeCode ? QString(code.at(0)) : QString();
    case SubjectRole:
        return wholeCode ? subjectText(code.at(1)) : QString();
    case NumberRole:
        return wholeCode ? code.mid(2, 2) : QString();
    case FrequencyRole:
        // A frequency that is not in the map gives an empty text.
        return m_frequencies.value(header.frequency);
    case DateTimeRole:
        return QDateTime::fromSecsSinceEpoch(header.time, Qt::UTC);
    case StatusRole:
        return header.valid;
    case UnreadRole:
        return header.unread;
    default:
        return {};
    }
}

// sortColumn looks its role up by these names too, so renaming one affects sorting as well as the
// QML delegates.
QHash<int, QByteArray> NavtexModel::roleNames() const
{
    return {{IndexRole, "IndexRole"},         {TransmitterRole, "TransmitterRole"}, {SubjectRole, "SubjectRole"},
            {NumberRole, "NumberRole"},       {FrequencyRole, "FrequencyRole"},     {DateTimeRole, "DateTimeRole"},
            {StatusRole, "StatusRole"},       {UnreadRole, "UnreadRole"}};
}

QStringList NavtexModel::subjects() const
{
    return m_subjects.values();
}

QStringList NavtexModel::frequencies() const
{
    return m_frequencies.values();
}

// Returns false only when the module is absent, and then the old rows stay. A failed read gives an
// empty table and still returns true.
bool NavtexModel::refreshHeaders()
{
    const auto navtex = navtexModule();
    if (!navtex) {
        ECS_LOG(ERROR) << "navtex is nullptr";
        return false;
    }
    // The cache changes only between the begin and the end of the reset, so that the proxy and the
    // views drop their old row mappings.
    beginResetModel();
    m_headers.clear();
    if (!navtex->getMessageHeaders(m_headers)) {
        ECS_LOG(ERROR) << "failed to get navtex message headers";
        m_headers.clear();
    }
    endResetModel();
    return true;
}

// Maps the proxy row to the cache row, as the two differ once the proxy sorts or filters. A row
// out of range gives an invalid index, which stays invalid through mapToSource. On failure id is
// left untouched.
bool NavtexModel::idOfRow(int row, uint32_t& id) const
{
    const QModelIndex source = m_proxy->mapToSource(m_proxy->index(row, 0));
    if (!source.isValid() || source.row() >= static_cast<int>(m_headers.size())) {
        ECS_LOG(ERROR) << "no message in row " << row;
        return false;
    }
    id = m_headers[static_cast<size_t>(source.row())].id;
    return true;
}

// The row is a proxy row and is turned into an id before anything is deleted. The reload renumbers
// the rows, so row numbers held by a caller are stale after success.
bool NavtexModel::removeMessage(int row)
{
    uint32_t id = 0;
    if (!idOfRow(row, id)) {
        return false;
    }
    const auto navtex = navtexModule();
    if (!navtex) {
        ECS_LOG(ERROR) << "navtex is nullptr";
        return false;
    }
    if (!navtex->deleteMessage(id)) {
        ECS_LOG(ERROR) << "failed to delete message";
        return false;
    }
    refreshHeaders();
    return true;
}

bool NavtexModel::loadMessage(int row)
{
    uint32_t id = 0;
    if (!idOfRow(row, id)) {
        return false;
    }
    const auto navtex = navtexModule();
    if (!navtex) {
        ECS_LOG(ERROR) << "navtex is nullptr";
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_readMessage != nullptr) {
            // Deferred to the event loop, because QML may still be using the old message during
            // this call.
            m_readMessage->deleteLater();
            m_readMessage = nullptr;
        }
        // Plain new would throw instead of giving the null tested next.
        m_readMessage = new (std::nothrow) QmlNavtexMessage(this);
        if (m_readMessage == nullptr) {
            ECS_LOG(ERROR) << "Failed create QmlNavtexMessage";
            return false;
        }
        // Filled before messageLoaded is emitted: most properties of the message are CONSTANT and
        // would not announce a later change.
        if (!navtex->getMessage(id, *m_readMessage)) {
            ECS_LOG(ERROR) << "failed to get navtex message";
            return false;
        }
    }
    // Done only after the message was read, so one that could not be loaded is not marked. A
    // failure here is logged and the load still counts.
    if (!navtex->markAsRead(id)) {
        ECS_LOG(ERROR) << "failed to mark message as read";
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An edit of the previous message must not be used for this one, since infoToUO and
        // parseCoordsToUO prefer any edited text that is not empty.
        m_editedText.clear();
    }
    // Emitted with m_mutex released: a slot may call setEditedText or infoToUO, which lock it
    // again, and the mutex is not recursive.
    emit messageLoaded();
    return true;
}

// Null before the first load. The model owns the object and replaces it on the next loadMessage,
// so it has to be fetched anew after messageLoaded.
QObject* NavtexModel::getReadMessage() const
{
    return m_readMessage;
}

QObject* NavtexModel::getSortFilterProxyModel() const
{
    return m_proxy;
}

// An unknown role name leaves the number at 0, Qt::DisplayRole, for which data() has no value, so
// the proxy finds no row less than another.
void NavtexModel::sortColumn(int column, const QString& role, Qt::SortOrder order)
{
    const QByteArray name = role.toUtf8();
    int number = 0;
    const QHash<int, QByteArray> roles = roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        if (it.value() == name) {
            number = it.key();
            break;
        }
    }
    m_proxy->setSortRole(number);
    m_proxy->sort(column, order);
}

// Goes through the ids of the last refresh and carries on after a failure. The reload waits until
// the loop is done because it clears the vector being walked.
void NavtexModel::deleteAll()
{
    const auto navtex = navtexModule();
    if (!navtex) {
        ECS_LOG(ERROR) << "navtex is nullptr";
        return;
    }
    for (const velmora::NavtexMessageHeader& header : m_headers) {
        if (!navtex->deleteMessage(header.id)) {
            ECS_LOG(ERROR) << "failed to delete message" << header.id;
        }
    }
    refreshHeaders();
}

QStringList NavtexModel::getFilters(int freq) const
{
    const auto navtex = navtexModule();
    if (!navtex) {
        ECS_LOG(ERROR) << "navtex is nullptr";
        return {};
    }
    velmora::NavtexFilter filter;
    if (!navtex->getFilter(freq, filter)) {
        ECS_LOG(ERROR) << "failed to get filter";
        return {};
    }
    QString transmitters;
    for (char letter : filter.transmitters) {
        // Through uchar, so that a byte above 127 becomes a character from 128 to 255 and not a
        // sign-extended one.
        transmitters += QChar(static_cast<uchar>(letter));
    }
    QString subjectLetters;
    for (char letter : filter.subjects) {
        subjectLetters += QChar(static_cast<uchar>(letter));
    }
    return {transmitters, subjectLetters};
}

// Turns each text into a list of single bytes, the reverse of getFilters: "AB" becomes 'A', 'B'. A
// character of 256 or more has no single byte and goes in as '\0'. True means that the module was
// there to take the filter.
bool NavtexModel::setFilters(int freq, const QString& t_filter, const QString& s_filter)
{
    const auto navtex = navtexModule();
    if (!navtex) {
        ECS_LOG(ERROR) << "navtex is nullptr";
        return false;
    }
    const auto bytes = [](const QString& text) {
        std::list<char> out;
        for (QChar letter : text) {
            out.push_back(letter.unicode() < 256 ? static_cast<char>(letter.unicode()) : '\0');
        }
        return out;
    };
    navtex->setFilter(freq, velmora::NavtexFilter{bytes(t_filter), bytes(s_filter)});
    return true;
}

// An empty text means no edit: the message's own body is used instead.
void NavtexModel::setEditedText(const QString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_editedText = text;
}

bool NavtexModel::infoToUO()
{
    ManualUpdatesObjectEditorModel* editor = objectEditor();
    ManualUpdatesAttributesModel* attributes = editor != nullptr ? editor->getObjectAttributesModel() : nullptr;
    if (attributes == nullptr) {
        return false;
    }
    if (!attributes->availableAttributes().contains(kInformationAttribute, Qt::CaseSensitive)) {
        emit showInfo(tr("The user object has no information attribute"));
        return false;
    }
    attributes->addNewAttributes({kInformationAttribute});
    QString text;
    {
        // Only the copy is made under the lock, so the editor is called without holding it.
        std::lock_guard<std::mutex> lock(m_mutex);
        text = m_editedText;
        if (text.isEmpty() && m_readMessage != nullptr) {
            text = m_readMessage->messageBody();
        }
    }
    attributes->setNewValue(kInformationAttribute, 0, QVariant(text));
    return true;
}

// True means that a parse was started, not that positions were found; those arrive later through
// onParseFinished.
bool NavtexModel::parseCoordsToUO()
{
    // One parse at a time, as m_parseJob and the watcher each hold a single job.
    if (m_parsingActive) {
        return false;
    }
    auto job = std::make_shared<ParseJob>();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_readMessage == nullptr) {
            return false;
        }
        std::lock_guard<std::mutex> jobLock(job->mutex);
        // The body goes in as its stored bytes, the edited text as UTF-8.
        job->text = m_editedText.isEmpty() ? m_readMessage->body : m_editedText.toStdString();
        job->navtex = navtexModule();
    }
    setParsingActive(true);
    // Set before the future is watched, since onParseFinished takes the job from here. The lambda
    // holds its own reference, so the job outlives either side.
    m_parseJob = job;
    m_parseWatcher.setFuture(QtConcurrent::run([job] { asyncParseMessage(job); }));
    return true;
}

// Runs on a pool thread. Texts and results are copied or moved under the job's lock, but the parse
// itself runs without it.
void NavtexModel::asyncParseMessage(const std::shared_ptr<ParseJob>& job)
{
    char previousName[16] = {};
    prctl(PR_GET_NAME, previousName, 0, 0, 0);
    // Linux keeps 15 characters and the ending null, so the thread shows as "NavtexM parse m". The
    // old name is put back at the end because pool threads are reused.
    prctl(PR_SET_NAME, kParseThreadName, 0, 0, 0);
    std::string text;
    std::shared_ptr<INavtex> navtex;
    {
        std::lock_guard<std::mutex> lock(job->mutex);
        text = job->text;
        // The strong reference keeps the module alive until the parse is over.
        navtex = job->navtex.lock();
    }
    std::vector<QGeoCoordinate> found;
    if (!navtex) {
        ECS_LOG(ERROR) << "navtex is nullptr";
    } else {
        // Caught here so that the job still stores its empty result and restores the thread name.
        try {
            if (!navtex->parseCoordinates(text, found)) {
                ECS_LOG(ERROR) << "failed to parse coordinates";
                found.clear();
            }
        } catch (const std::exception& error) {
            ECS_LOG(ERROR) << "failed to parse coordinates: " << error.what();
            found.clear();
        }
    }
    {
        std::lock_guard<std::mutex> lock(job->mutex);
        job->coordinates = std::move(found);
    }
    prctl(PR_SET_NAME, previousName, 0, 0, 0);
}

void NavtexModel::onParseFinished()
{
    // Moving empties m_parseJob, so the job is freed when this call ends.
    const std::shared_ptr<ParseJob> job = std::move(m_parseJob);
    if (job) {
        std::vector<QGeoCoordinate> found;
        {
            std::lock_guard<std::mutex> lock(job->mutex);
            found = std::move(job->coordinates);
        }
        // Ends with this block: setParsingActive locks m_mutex itself, and locking it twice on one
        // thread would deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_readMessage != nullptr) {
            m_readMessage->coordinates = std::move(found);
        }
    }
    // Lowered whatever the parse found, also when the module had gone: the button comes back.
    setParsingActive(false);
}

void NavtexModel::setParsingActive(bool active)
{
    // A repeated value does nothing, so one raise leads to one delivery.
    if (active == m_parsingActive) {
        return;
    }
    m_parsingActive = active;
    emit parsingActiveChanged();
    if (active) {
        return;
    }
    // Copied out under the lock, so that the signal and the editor are reached without holding it.
    std::vector<QGeoCoordinate> found;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_readMessage != nullptr) {
            found = m_readMessage->coordinates;
        }
    }
    if (found.empty()) {
        emit showInfo(tr("There are no recognized coordinates"));
        return;
    }
    if (ManualUpdatesObjectEditorModel* editor = objectEditor()) {
        editor->addCoords(found);
    }
}

} // namespace velmora::ecs::gui
