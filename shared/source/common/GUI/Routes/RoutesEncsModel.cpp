/*
 * Runs two background jobs, a chart search along the route and a CSV export of what it found, and
 * serves the result as a table whose cells are read from the chart objects on demand. findCharts
 * and exportEncs each check the busy flag, set it, copy what the job needs and start it; the
 * static worker returns a plain result, which a queued call hands to an onFinished method that
 * reports it and clears the flag. The search must come first: it fills the cell list and the start
 * time that both the table and the export use. The boundary layer is looked up after a successful
 * search.
 */
#include "GUI/Routes/RoutesEncsModel.h"

#include <QDateTime>
#include <QTextStream>

#include <exception>

#include "GUI/GuiBase.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/Codes.h"
#include "sdk/IChartCell.h"
#include "sdk/IRoutesManager.h"
#include "sdk/ISDKScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/layers/ICellBoundaryLayer.h"
#include "utils/QueuedCall.h"
#include "utils/TimeSource.h"
#include "utils/WholeFile.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

constexpr int kCellBoundaryLayerId = 10;
// The dotted form is for dates shown in the table and in the exported rows; the underscored one
// goes into the file name and the heading of the export's last column.
const QString kDayFormat = QStringLiteral("dd.MM.yyyy");
const QString kFileDayFormat = QStringLiteral("dd_MM_yyyy");

// The day depends on the computer's time zone: 86399999 ms, the last millisecond of 1 January 1970
// in UTC, reads 02.01.1970 in a zone one hour ahead.
QString localDay(qint64 ms, const QString& format)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(format);
}

// Clears the value first, so that a caller reusing one variable for several attributes cannot take
// an earlier answer for this one. An attribute that is reported as read but holds an invalid
// QVariant counts as absent.
bool attribute(const IChartCell& cell, int id, QVariant& value)
{
    value = QVariant();
    return cell.getAttribute(id, value) && value.isValid();
}

// Null when the application or its GUI does not exist, so callers check the result each time
// instead of keeping the scene.
ISDKScene* mainSdkScene()
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return nullptr;
    }
    return gui->mainSdkScene();
}

} // namespace

// The system clock is the default, so m_time points at a source even if setTimeSource is not
// called.
RoutesEncsModel::RoutesEncsModel(QObject* parent) : QAbstractTableModel(parent), m_time(&utils::TimeSource::system())
{
}

RoutesEncsModel::~RoutesEncsModel()
{
    // The jobs work on copies, but must not outlive the module that started them; what they
    // still hand back is dropped with the model.
    m_tasks.waitForAll();
}

// Only the address is kept: the source must live as long as this model may still start an export.
void RoutesEncsModel::setTimeSource(utils::TimeSource& time) { m_time = &time; }

int RoutesEncsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a child of a cell, and a flat table has none; the same holds for the
    // columns.
    return parent.isValid() ? 0 : static_cast<int>(m_cells.size());
}

int RoutesEncsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QHash<int, QByteArray> RoutesEncsModel::roleNames() const
{
    // UnnamedRole has no entry, so QML cannot ask for it by name; data() answers it with an empty
    // string.
    return {{NameRole, "nameRole"},         {DsNameRole, "dsNameRole"},   {LastUpdateRole, "lastUpdateRole"},
            {InfoRole, "infoRole"},         {EditionRole, "editionRole"}, {UpdateRole, "updateRole"},
            {CertRole, "certRole"},         {OfficialRole, "officialRole"}, {CoverRole, "coverRole"},
            {ActualRole, "actualRole"}};
}

// The role alone selects the value and the column is ignored. Values are read from the cell at
// each call and not cached. An attribute that cannot be read becomes the text "n/d", while a
// missing name gives an invalid QVariant.
QVariant RoutesEncsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !validRow(index.row())) {
        return {};
    }
    const CellSP& cell = m_cells[static_cast<size_t>(index.row())];
    if (!cell) {
        return {};
    }
    QVariant value;
    switch (role) {
    case NameRole: {
        QString name;
        return cell->getName(name) ? QVariant(name) : QVariant();
    }
    case DsNameRole: {
        QString name;
        return cell->getDatasetName(name) ? QVariant(name) : QVariant();
    }
    case LastUpdateRole: {
        QVariant number;
        // The date is shown only with a nonzero update number: a cell at update 0 gives "n/d" even
        // if it carries a date.
        if (attribute(*cell, sdk_codes::CellUpdateDate, value) &&
            attribute(*cell, sdk_codes::CellUpdateNumber, number) && number.toLongLong() != 0) {
            return localDay(value.toLongLong(), kDayFormat);
        }
        return tr("n/d");
    }
    case InfoRole:
        return attribute(*cell, sdk_codes::CellInformation, value) ? value : QVariant(tr("n/d"));
    case UnnamedRole:
        return QString();
    case EditionRole:
        return attribute(*cell, sdk_codes::CellEdition, value) ? value : QVariant(tr("n/d"));
    case UpdateRole:
        return attribute(*cell, sdk_codes::CellUpdateNumber, value) ? value : QVariant(tr("n/d"));
    case CertRole:
        return attribute(*cell, sdk_codes::CellPermitExpiry, value)
                   ? QVariant(tr("to ") + localDay(value.toLongLong(), kDayFormat))
                   : QVariant(tr("n/d"));
    case OfficialRole:
        return attribute(*cell, sdk_codes::CellOfficial, value) ? value : QVariant(tr("n/d"));
    case CoverRole:
        // Asks the layer each time, so the layer alone holds which outlines are shown. Without a
        // layer the answer is false.
        return m_cellBoundaryLayer != nullptr && m_cellBoundaryLayer->isCellShown(cell);
    case ActualRole: {
        int status = 0;
        // The status is taken for the start time of the last search, not for today. The time is
        // stored in seconds and passed in milliseconds, widened to a signed 64-bit value before
        // the multiplication: 1700000000 becomes 1700000000000.
        if (!cell->getActuality(status, static_cast<int64_t>(m_startSecs) * 1000)) {
            return tr("n/d");
        }
        switch (status) {
        case 0:
            return tr("n/d");
        case 1:
            return tr("Up to date");
        case 2:
            return tr("Outdated");
        case 3:
            return tr("Withdraw");
        default:
            return {};
        }
    }
    default:
        return {};
    }
}

// Shares the caller's route instead of copying it, and leaves the table as it is; the cells change
// only with the next successful search or clear().
void RoutesEncsModel::setRoute(std::shared_ptr<Route> route) { m_route = std::move(route); }

void RoutesEncsModel::setBusy(bool busy)
{
    // The signal goes out only on a real change, so bindings are not run again for nothing.
    if (m_busy == busy) {
        return;
    }
    m_busy = busy;
    emit isBusyChanged();
}

QString RoutesEncsModel::routeName() const
{
    if (!m_route) {
        ECS_LOG(ERROR) << "route is nullptr";
        return QString();
    }
    return QString::fromStdWString(m_route->name);
}

QStringList RoutesEncsModel::getExportMedia() const { return ecsUtils::getAvaliableFlashes(); }

// ---------------------------------------------------------------------------------------
// Search

std::vector<RoutesEncsModel::CellSP> RoutesEncsModel::uniqueCells(const std::vector<std::vector<CellSP>>& groups)
{
    // Compares each candidate with the cells already kept, so the cost grows with the square of
    // the count. The groups {A, B} and {B, null, C} give A, B, C: the null is dropped before
    // isEqual could be called on it later.
    std::vector<CellSP> cells;
    for (const auto& group : groups) {
        for (const CellSP& candidate : group) {
            if (!candidate) {
                continue;
            }
            bool listed = false;
            for (const CellSP& cell : cells) {
                // Two pointers may differ and still stand for the same cell, so equality is asked
                // of the cell and not of the addresses.
                if (cell->isEqual(candidate)) {
                    listed = true;
                    break;
                }
            }
            if (!listed) {
                cells.push_back(candidate);
            }
        }
    }
    return cells;
}

// Runs on a pool thread, hence static: it cannot touch the model's members. Each failure is logged
// and becomes an empty list, which the caller cannot tell from a search that found nothing.
std::vector<RoutesEncsModel::CellSP> RoutesEncsModel::searchCells(std::shared_ptr<ISdkManager> sdk,
                                                                  std::shared_ptr<Route> route, uint64_t startSecs)
{
    // A standard exception ends here as an empty result. If it left the job, the finishing call
    // would not be posted and the model would stay busy.
    try {
        if (!sdk) {
            ECS_LOG(ERROR) << "sdkManager is nullptr";
            return {};
        }
        const auto routes = sdk->getRoutesManager();
        if (!routes) {
            ECS_LOG(ERROR) << "routesManager is nullptr";
            return {};
        }
        std::vector<std::vector<CellSP>> groups;
        if (!routes->getRouteCoverageDatasets(route, startSecs, groups)) {
            ECS_LOG(ERROR) << "getRouteCoverageDatasets failed";
            return {};
        }
        return uniqueCells(groups);
    } catch (const std::exception& error) {
        ECS_LOG(ERROR) << "chart search failed: " << error.what();
        return {};
    }
}

void RoutesEncsModel::findCharts(qulonglong startSecs)
{
    // One flag covers both jobs, so a search is also refused while an export runs. The check and
    // the set below need no lock as long as both happen on the GUI thread.
    if (m_busy) {
        ECS_LOG(INFO) << "findCharts already in progress";
        return;
    }
    if (!m_route) {
        ECS_LOG(ERROR) << "route is nullptr";
        return;
    }
    // Kept for later: the actuality column and the export must judge the cells at the date they
    // were searched for.
    m_startSecs = startSecs;
    setBusy(true);
    // The engine is taken here: a pool job does not look up the application, which may be
    // going while the job runs.
    App* app = App::GetInstance();
    std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
    // The job reads a copy: the GUI thread changes the stored route in place (its departure).
    auto route = std::make_shared<Route>(*m_route);
    // The lambda is mutable because the captured engine pointer is moved on into the search.
    // "this" serves only as the target of the queued call; the search itself works on the captured
    // values.
    m_tasks.start([this, sdk = std::move(sdk), route, startSecs]() mutable {
        std::vector<CellSP> found = searchCells(std::move(sdk), route, static_cast<uint64_t>(startSecs));
        utils::QueuedCall::post(this, [this, found = std::move(found)]() mutable { onFindChartsFinished(std::move(found)); });
    });
}

void RoutesEncsModel::onFindChartsFinished(std::vector<CellSP> found)
{
    // An empty result leaves the previous table in place, though m_startSecs already holds the new
    // date.
    if (found.empty()) {
        emit showInfo(tr("Failed to find charts. See logs for details."));
    } else {
        beginResetModel();
        m_cells = std::move(found);
        endResetModel();
        // Looked up once and then kept; while it is not found, each successful search tries again.
        if (m_cellBoundaryLayer == nullptr) {
            findBoundaryLayer();
        }
    }
    // Reached on both branches. Without it findCharts and exportEncs would refuse every later
    // call.
    setBusy(false);
}

void RoutesEncsModel::findBoundaryLayer()
{
    ISDKScene* scene = mainSdkScene();
    if (scene == nullptr) {
        return;
    }
    // The cast gives null when the layer with this id is of another type, or when there is none,
    // and the model then goes on without outlines.
    m_cellBoundaryLayer = dynamic_cast<ICellBoundaryLayer*>(scene->getSceneLayer(kCellBoundaryLayerId));
    if (m_cellBoundaryLayer != nullptr && !m_cells.empty()) {
        // The frames were drawn as "not shown" while no layer was known.
        emit dataChanged(index(0, kCoverColumn), index(static_cast<int>(m_cells.size()) - 1, kCoverColumn),
                         {CoverRole});
    }
}

// ---------------------------------------------------------------------------------------
// Chart

void RoutesEncsModel::centerCell(int row)
{
    // A row outside the table, or any lookup below that fails, leaves the chart where it is.
    if (!validRow(row) || !m_cells[static_cast<size_t>(row)]) {
        return;
    }
    const IChartCell& cell = *m_cells[static_cast<size_t>(row)];
    double lat1 = 0.0, lon1 = 0.0, lat2 = 0.0, lon2 = 0.0;
    // Two opposite corners, south-west and north-east, describe the cell's frame. All four values
    // must be readable, since a leftover 0.0 would pass for a real coordinate.
    if (!cell.getAttributeValueT(sdk_codes::CellSouthLatitude, lat1) ||
        !cell.getAttributeValueT(sdk_codes::CellWestLongitude, lon1) ||
        !cell.getAttributeValueT(sdk_codes::CellNorthLatitude, lat2) ||
        !cell.getAttributeValueT(sdk_codes::CellEastLongitude, lon2)) {
        return;
    }
    App* app = App::GetInstance();
    const std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
    if (!sdk) {
        return;
    }
    ISDKScene* scene = mainSdkScene();
    if (scene == nullptr) {
        return;
    }
    double distance = 0.0, azimuth = 0.0, reverse = 0.0;
    // The centre is the midpoint of the line between the corners: the inverse problem gives its
    // length and starting azimuth, the direct one walks half that length from the south-west
    // corner. Averaging the coordinates instead would put the middle of longitudes 179 and -179 at
    // 0, on the other side of the globe.
    if (!sdk->inverseGeodesicB(lat1, lon1, lat2, lon2, distance, azimuth, reverse)) {
        return;
    }
    double lat = 0.0, lon = 0.0;
    if (!sdk->directGeodesicB(lat1, lon1, azimuth, 0.5 * distance, lat, lon)) {
        return;
    }
    scene->setSceneCenter(QGeoCoordinate(lat, lon));
}

void RoutesEncsModel::showCellBorder(int row, bool isShow)
{
    if (!validRow(row)) {
        ECS_LOG(ERROR) << "bad index";
        return;
    }
    if (m_cellBoundaryLayer == nullptr) {
        ECS_LOG(ERROR) << "layer nullptr";
        return;
    }
    // The layer takes lists, so the single cell is wrapped in one.
    const std::vector<CellSP> one{m_cells[static_cast<size_t>(row)]};
    const bool done = isShow ? m_cellBoundaryLayer->showCells(one) : m_cellBoundaryLayer->hideCells(one);
    // The view is told to read the cover role again only if the layer reports success; otherwise
    // the shown state has not changed.
    if (done) {
        emit dataChanged(index(row, kCoverColumn), index(row, kCoverColumn), {CoverRole});
    }
}

void RoutesEncsModel::clear()
{
    // The outlines go first: once the list is empty, the model no longer knows which cells to
    // hide.
    if (m_cellBoundaryLayer != nullptr && !m_cells.empty()) {
        m_cellBoundaryLayer->hideCells(m_cells);
    }
    beginResetModel();
    m_cells.clear();
    endResetModel();
}

// ---------------------------------------------------------------------------------------
// Export

QString RoutesEncsModel::csvField(const QString& text)
{
    // The separator, the quote and both line-break characters; a field with none of them is
    // returned unchanged.
    static const QString kSpecial = QStringLiteral(";\"\r\n");
    bool special = false;
    for (const QChar c : text) {
        if (kSpecial.contains(c)) {
            special = true;
            break;
        }
    }
    if (!special) {
        return text;
    }
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too. The text a;"b" becomes "a;""b""".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Replaces character by character, so the length stays the same: "../A B" first becomes ".._A_B"
// and then "_._A_B".
QString RoutesEncsModel::fileNamePart(const QString& name)
{
    QString part = name;
    for (QChar& c : part) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) {
            c = QLatin1Char('_');
        }
    }
    // Only the first character matters here, dots further on stay. An empty name does not start
    // with a dot, so part[0] is not touched.
    if (part.startsWith(QLatin1Char('.'))) {
        part[0] = QLatin1Char('_');
    }
    return part;
}

void RoutesEncsModel::exportEncs(QString path)
{
    if (m_busy) {
        ECS_LOG(INFO) << "exportEncs already in progress";
        return;
    }
    if (!m_route) {
        ECS_LOG(ERROR) << "route is nullptr";
        return;
    }
    if (m_cells.empty()) {
        emit showInfo(tr("No cells to export."));
        return;
    }
    setBusy(true);
    // The date is read here and passed as text, so the job needs neither m_time nor the clock.
    const QString today = m_time->now().toString(kFileDayFormat);
    auto route = std::make_shared<Route>(*m_route);
    // The cell list is copied, so a clear() during the export does not change the rows being
    // written. The copy shares the cell objects themselves.
    m_tasks.start([this, route, startSecs = m_startSecs, cells = m_cells, path = std::move(path), today]() {
        const QString result = exportCells(route, startSecs, cells, path, today);
        utils::QueuedCall::post(this, [this, result] { onExportEncsFinished(result); });
    });
}

// Returns the text to show to the user: empty means success, and onExportEncsFinished relies on
// that. Each failure gives the same message, and the log tells them apart.
QString RoutesEncsModel::exportCells(std::shared_ptr<Route> route, uint64_t startSecs, std::vector<CellSP> cells,
                                     QString path, QString today)
{
    const QString failure = tr("An error occurred while exporting: cannot open file.");
    try {
        ECS_LOG(TRACE) << "ENC list to " << path.toStdString();
        // The path was chosen earlier and the medium may have been removed since, so it is checked
        // again just before the work.
        if (!ecsUtils::isAvailableFlash(path)) {
            ECS_LOG(ERROR) << "medium gone: " << path.toStdString();
            return failure;
        }
        // A route named A/B exported on 5 March 2024 gives Encs_A_B_05_03_2024.csv. A second
        // export of it on the same day uses the same name.
        const QString fileName = path + QStringLiteral("/Encs_") +
                                 fileNamePart(QString::fromStdWString(route->name)) + QLatin1Char('_') + today +
                                 QStringLiteral(".csv");
        // Whole or not at all: a medium pulled out half-way leaves the last complete file.
        QString text;
        QTextStream out(&text);
        // Nine headings, matched by position with the nine fields built below; the last one
        // carries the date that the actuality is judged at.
        out << tr("SET;NAME;EDITION No;UPDATE No; UPDATE DATE; EDITION;INFORMATION;PERMIT;In ")
            << localDay(static_cast<qint64>(startSecs) * 1000, kFileDayFormat) << '\n';
        for (const CellSP& cell : cells) {
            QString name, dataset;
            QVariant edition, update, updateDate, official, information, permit;
            // Names, edition, update number, update date and the official mark are required: a
            // cell lacking one is left out, so the file may have fewer rows than the table.
            // Information, permit and actuality may be missing.
            if (!cell || !cell->getName(name) || !cell->getDatasetName(dataset) ||
                !attribute(*cell, sdk_codes::CellEdition, edition) ||
                !attribute(*cell, sdk_codes::CellUpdateNumber, update) ||
                !attribute(*cell, sdk_codes::CellUpdateDate, updateDate) ||
                !attribute(*cell, sdk_codes::CellOfficial, official)) {
                continue;
            }
            const QString info = attribute(*cell, sdk_codes::CellInformation, information) ? information.toString()
                                                                                            : QString();
            // A permit expiry of 0 counts as no date; otherwise it would be printed as a day
            // around 1 January 1970.
            const QString permitText = attribute(*cell, sdk_codes::CellPermitExpiry, permit) && permit.toLongLong() != 0
                                           ? localDay(permit.toLongLong(), kDayFormat)
                                           : tr("n/d");
            int status = -1;
            QString actuality = tr("n/d");
            // Statuses other than 1, 2 and 3 keep the "n/d" set above.
            if (cell->getActuality(status, static_cast<int64_t>(startSecs) * 1000)) {
                if (status == 1) {
                    actuality = tr("Up to date");
                } else if (status == 2) {
                    actuality = tr("Outdated");
                } else if (status == 3) {
                    actuality = tr("Withdraw");
                }
            }
            // The order must follow the heading row: a field added or moved here needs the same
            // change there.
            const QStringList fields{dataset,
                                     name,
                                     QString::number(edition.toLongLong()),
                                     QString::number(update.toLongLong()),
                                     localDay(updateDate.toLongLong(), kDayFormat),
                                     official.toBool() ? tr("Official") : tr("Unofficial"),
                                     info,
                                     permitText,
                                     actuality};
            for (const QString& field : fields) {
                out << csvField(field) << ';';
            }
            out << '\n';
        }
        out.flush();
        QString error;
        QString movedAside;
        const utils::WholeFile::WriteResult written =
            utils::WholeFile::write(fileName, text.toUtf8(), error, &movedAside);
        // Logged before the result is checked, so the note about a moved file is kept when the
        // write fails as well.
        if (!movedAside.isEmpty()) {
            ECS_LOG(WARNING) << movedAside.toStdString();
        }
        if (written != utils::WholeFile::WriteResult::Written) {
            ECS_LOG(ERROR) << (written == utils::WholeFile::WriteResult::CannotOpen ? "cannot open " : "cannot write ")
                           << fileName.toStdString() << ": " << error.toStdString();
            return failure;
        }
        return QString();
    } catch (const std::exception& error) {
        ECS_LOG(ERROR) << "ENC list export failed: " << error.what();
        return failure;
    }
}

// The message is sent while the model is still busy, so a slot called directly from showInfo
// cannot start another job.
void RoutesEncsModel::onExportEncsFinished(const QString& result)
{
    emit showInfo(result.isEmpty() ? tr("Report has been successfully exported.") : result);
    setBusy(false);
}

} // namespace velmora::ecs::gui
