/*
 * Makes printable HTML documents of one route or of the route list, and prints them on a printer
 * or into a PDF file on a medium. The prepare methods copy what they need, build the document in a
 * background task and queue the result back to the model, where a request number drops results
 * that a later request has overtaken. onPrintClicked then picks the output and starts a thread
 * that lays out and prints the current document. The end of each print is queued back to
 * onPrintFinished, which releases the thread and reports the outcome.
 */
#include "GUI/Routes/RoutePrintModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGeoCoordinate>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTextOption>
#include <QThread>

#include <algorithm>

#include <sys/prctl.h>

#include "GUI/GuiBase.h"
#include "GUI/Routes/HTMLFormatter.h"
#include "GUI/Routes/RoutesEditModel.h"
#include "GUI/Routes/RoutesListModel.h"
#include "Voyage/Routes.h"
#include "app/App.h"
#include "logger/Log.h"
#include "utils/QueuedCall.h"
#include "utils/TimeSource.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

// Has the same length and separators as a time in kPrintTimeFormat, so empty and filled cells line
// up.
const QString kPrintNoTime = QStringLiteral("--.--.---- --:--");
const QString kPrintTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm");
// The time becomes part of a file name, so it has hyphens where a clock would have colons, which
// FAT media do not accept.
const QString kPrintFileTimeFormat = QStringLiteral("dd.MM.yy_hh-mm-ss");
// The free functions below have no tr() of their own and look their texts up under this context.
constexpr char kPrintContext[] = "RoutePrintModel";
// How far a document is shrunk at most before its table cells wrap.
constexpr qreal kMaxPrintShrink = 2.0;

QString printTr(const char* text)
{
    return QCoreApplication::translate(kPrintContext, text);
}

QString printTime(int64_t secs)
{
    // The stored seconds count from the UTC epoch; the document shows them in the console's local
    // time.
    return QDateTime::fromSecsSinceEpoch(secs).toLocalTime().toString(kPrintTimeFormat);
}

// Data texts may come from other consoles' route files: in the document they are text only.
QString printText(const std::wstring& text)
{
    return QString::fromStdWString(text).toHtmlEscaped();
}

// Must follow the same flag as smallDistanceText, or a column's heading would name another unit
// than its numbers.
QString smallDistanceUnit(const RoutePrintUnits& units)
{
    return units.smallDistanceM ? printTr("(m)") : printTr("(cbl)");
}

QString distanceUnit(const RoutePrintUnits& units)
{
    return units.distanceKm ? printTr("(km)") : printTr("(NM)");
}

// Takes nautical miles. A cable is a tenth of one, so 0.25 prints as 2.50 when metres are not
// chosen.
QString smallDistanceText(double nm, const RoutePrintUnits& units)
{
    if (units.smallDistanceM) {
        return QString::number(ecsUtils::convertNmToM(nm), 'f', 1);
    }
    return QString::number(nm * 10.0, 'f', 2);
}

double distanceValue(double nm, const RoutePrintUnits& units)
{
    return units.distanceKm ? ecsUtils::convertNmToKm(nm) : nm;
}

// A name that becomes part of a file name: separators, control characters and a leading dot
// would take the file elsewhere or hide it.
QString printFileComponent(const QString& name)
{
    QString safe = name;
    for (int i = 0; i < safe.size(); ++i) {
        const QChar c = safe.at(i);
        // Each character is replaced by exactly one other, so the length the loop runs to stays
        // the same: a/b becomes a_b.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) {
            safe[i] = QLatin1Char('_');
        }
    }
    if (safe.startsWith(QLatin1Char('.'))) {
        safe[0] = QLatin1Char('_');
    }
    return safe;
}

// The cell of one waypoint in one column of the waypoint table.
QString waypointCell(int column, const Route& route, int n, const std::vector<WaypointSchedule>& schedule,
                     const RoutePrintUnits& units)
{
    // The caller must pass an n within the route; there is no check here.
    const Waypoint& waypoint = route.waypoints[static_cast<size_t>(n)];
    const int count = static_cast<int>(route.waypoints.size());
    const bool last = n == count - 1;
    // The schedule may be shorter than the route or empty. Waypoints past its end show the
    // placeholder time instead of reading beyond it.
    const bool scheduled = n < static_cast<int>(schedule.size());
    switch (column) {
    case 0:
        // Cells go into the HTML as they are, so a name holding markup characters must be escaped
        // here.
        return waypointName(waypoint, n).toHtmlEscaped();
    case 1:
        return ecsUtils::latToStr(waypoint.position.latitude());
    case 2:
        return ecsUtils::lonToStr(waypoint.position.longitude());
    case 3:
        return smallDistanceText(waypoint.turnRadius, units);
    case 4:
        return smallDistanceText(waypoint.xtdPort, units);
    case 5:
        return smallDistanceText(waypoint.xtdStbd, units);
    case 6: {
        // The planned speed is held in knots and converted only when the units ask for km/h.
        const double speed = units.speedKnots ? waypoint.plannedSpeed : ecsUtils::convertKnToKmH(waypoint.plannedSpeed);
        return QString::number(speed, 'f', 2);
    }
    case 7:
        // A geometry other than 0 or 1 leaves the cell empty.
        return waypoint.legGeometry == 0 ? QStringLiteral("RL")
                                         : (waypoint.legGeometry == 1 ? QStringLiteral("GC") : QString());
    case 8: {
        double nm = 0.0;
        // A leg belongs to the waypoint it starts from. The last waypoint starts none, so its
        // distance and direction are 0 and the waypoint after it is not looked up.
        if (!last) {
            nm = ecsUtils::convertMetersToNm(
                waypoint.position.distanceTo(route.waypoints[static_cast<size_t>(n + 1)].position));
        }
        return QString::number(distanceValue(nm, units), 'f', 2);
    }
    case 9: {
        const double azimuth =
            last ? 0.0 : waypoint.position.azimuthTo(route.waypoints[static_cast<size_t>(n + 1)].position);
        return QString::number(azimuth, 'f', 1);
    }
    case 10:
        return waypoint.isStreamUp ? QStringLiteral("\u2193") : QStringLiteral("\u2191");
    case 11:
        // No stay applies at the two ends of the route; the -1 makes secondsToString print
        // underscores.
        return secondsToString(n == 0 || last ? -1 : waypoint.stayTime);
    case 12:
        // The first waypoint has no arrival and, in the next case, the last has no departure.
        return n == 0 || !scheduled ? kPrintNoTime : printTime(schedule[static_cast<size_t>(n)].eta);
    case 13:
        return last || !scheduled ? kPrintNoTime : printTime(schedule[static_cast<size_t>(n)].etd);
    default:
        return QString();
    }
}

} // namespace

// Splits seconds into days, hours and minutes and drops the rest: 93784 gives 1 day, 2 hours and 3
// minutes, with 4 seconds left out. A negative value means there is no time to show.
QString secondsToString(int secs)
{
    const QString d = printTr("d ");
    const QString h = printTr("h ");
    const QString m = printTr("m");
    if (secs < 0) {
        const QString none = QStringLiteral("__");
        return none + d + none + h + none + m;
    }
    return QString::number(secs / 86400) + d + QString::number((secs % 86400) / 3600) + h +
           QString::number((secs % 3600) / 60) + m;
}

// The index counts from 0 and the name made from it from 1, so an unnamed first waypoint is WP 1.
// The text is returned unescaped, and whoever puts it into HTML must escape it.
QString waypointName(const Waypoint& waypoint, int index)
{
    if (!waypoint.name.empty()) {
        return QString::fromStdWString(waypoint.name);
    }
    return QStringLiteral("WP ") + QString::number(index + 1);
}

// Reads the units in force now. Code in a background task uses the other overload with units
// captured earlier, so that one document does not mix two settings.
QStringList routeColumns()
{
    return routeColumns(RoutePrintUnits::current());
}

QStringList routeColumns(const RoutePrintUnits& units)
{
    // With no units there are no headings, and HTMLFormatter then writes the table without a
    // header row.
    if (!units.available) {
        return {};
    }
    // The order and number of these headings must match the values of routeInfo, and the documents
    // set a column count of 6 for them.
    return {printTr("Name"),
            printTr("Author"),
            printTr("Modified"),
            printTr("Version"),
            printTr("ETD"),
            printTr("Length") + QStringLiteral("(") + (units.distanceKm ? printTr("km") : printTr("NM")) +
                QStringLiteral(")")};
}

QStringList routeInfo(const Route& route)
{
    return routeInfo(route, RoutePrintUnits::current());
}

QStringList routeInfo(const Route& route, const RoutePrintUnits& units)
{
    double metres = 0.0;
    // Starts at the second waypoint, so a route with none or one has length 0 and nothing before
    // the first is read.
    for (size_t i = 1; i < route.waypoints.size(); ++i) {
        metres += route.waypoints[i - 1].position.distanceTo(route.waypoints[i].position);
    }
    const double length = distanceValue(ecsUtils::convertMetersToNm(metres), units);
    // Name and author are escaped because they become table cells. A time of 0 counts as not set
    // and shows as a placeholder rather than as the start of the epoch.
    return {printText(route.name),
            printText(route.author),
            route.timeChanged == 0 ? printTr("N/D") : printTime(route.timeChanged),
            QString::number(route.version),
            route.etd == 0 ? kPrintNoTime : printTime(route.etd),
            QString::number(length, 'f', 3)};
}

// Without a time source the system's is used. Only a pointer is kept, so a source passed in must
// outlive the model.
RoutePrintModel::RoutePrintModel(QObject* parent, utils::TimeSource* time)
    : QObject(parent), m_time(time != nullptr ? time : &utils::TimeSource::system())
{
    columnInclude.fill(true);
}

RoutePrintModel::~RoutePrintModel()
{
    // A print still running posts its end to this model; it must be over before the model goes.
    for (auto& job : m_printThreads) {
        // A QThread must not be destroyed while it runs.
        job.second->wait();
    }
    // The document tasks hold a pointer to this model, so they too must end while it still exists.
    m_tasks.waitForAll();
}

bool RoutePrintModel::initialize()
{
    updatePrinterLists();
    return true;
}

void RoutePrintModel::updatePrinterLists()
{
    // The names have one entry more than the printers: index 0 is the PDF output, and index 1
    // belongs to the first printer. onPrintClicked relies on this shift.
    printerNames = QStringList{tr("Save to PDF")} + QPrinterInfo::availablePrinterNames();
    printers = QPrinterInfo::availablePrinters();
    emit printerListChanged();
    emit showInfo(tr("List of print devices has updated"));
}

// An entry's position is its column number, the same one that columnInclude and the cases of
// waypointCell use. A column moved here must be moved there too.
QStringList RoutePrintModel::routeColumnList(const RoutePrintUnits& units)
{
    const QString small = smallDistanceUnit(units);
    return {tr("Name"),
            tr("Latitude"),
            tr("Longitude"),
            tr("Turn radius") + small,
            tr("XTD PORT") + small,
            tr("XTD STB") + small,
            tr("Speed") + (units.speedKnots ? tr("(kn)") : tr("(km/h)")),
            tr("Leg geometry"),
            tr("Leg distance") + distanceUnit(units),
            tr("Leg direction (\u00B0)"),
            tr("Stream"),
            tr("Stay time"),
            tr("ETA"),
            tr("ETD")};
}

QStringList RoutePrintModel::getRouteColumnList() const
{
    return routeColumnList(RoutePrintUnits::current());
}

bool RoutePrintModel::getColumnInclude(int index) const
{
    // A column number out of range counts as not included.
    return index >= 0 && index < kColumns && columnInclude[static_cast<size_t>(index)];
}

void RoutePrintModel::setColumnInclude(int index, bool flag)
{
    if (index >= 0 && index < kColumns) {
        columnInclude[static_cast<size_t>(index)] = flag;
    }
}

QString RoutePrintModel::getDocument() const
{
    std::lock_guard<std::mutex> lock(documentMutex);
    return document;
}

void RoutePrintModel::setDocument(const QString& html)
{
    {
        // The lock ends before the signal. A slot connected directly may call getDocument, which
        // takes the same mutex and would otherwise block forever.
        std::lock_guard<std::mutex> lock(documentMutex);
        document = html;
    }
    emit documentChanged();
}

void RoutePrintModel::setPrevMode(int mode)
{
    // Signalling only real changes keeps bindings that write the value back from running in
    // circles.
    if (mode != prevMode) {
        prevMode = mode;
        emit prevModeChanged();
    }
}

void RoutePrintModel::setMediaIndex(int index)
{
    if (index != mediaIndex) {
        mediaIndex = index;
        emit mediaIndexChanged();
    }
}

void RoutePrintModel::setIsPrinting(bool printing)
{
    if (printing != isPrinting) {
        isPrinting = printing;
        emit isPrintingChanged();
    }
}

// Works from its arguments alone, without the model's members, because it runs in a background
// task while the model's settings may change.
QString RoutePrintModel::routeDocument(const Route& route, const std::vector<WaypointSchedule>& schedule,
                                       const RouteDocumentOptions& options)
{
    const RoutePrintUnits& units = options.units;
    HTMLFormatter formatter(HTMLFormatter::Styled);
    formatter.addHeader(tr("ROUTE INFORMATION"));
    formatter.addLineBreak();

    TableData description;
    description.title = tr("Description");
    description.columnCount = 6;
    description.rowCount = 1;
    description.headers = routeColumns(units);
    description.rows.insert(0, routeInfo(route, units));
    formatter.addTable(description);
    formatter.addLineBreak();

    std::vector<int> included;
    QStringList headers = routeColumnList(units);
    // Goes from the last column to the first, since removing an entry shifts those behind it: with
    // 2 and 5 excluded, 5 goes first and 2 is still in its place.
    for (int column = kColumns - 1; column >= 0; --column) {
        if (!options.columnInclude[static_cast<size_t>(column)]) {
            headers.removeAt(column);
        }
    }
    for (int column = 0; column < kColumns; ++column) {
        if (options.columnInclude[static_cast<size_t>(column)]) {
            // The numbers are collected in ascending order, so the cells built from them line up
            // with the headings that remain.
            included.push_back(column);
        }
    }
    TableData waypoints;
    waypoints.title = tr("Route waypoints");
    waypoints.headers = headers;
    // If every column is excluded this is 0, and the formatter writes the title and an empty
    // table.
    waypoints.columnCount = static_cast<uint64_t>(headers.size());

    TableData events;
    events.title = tr("Events");
    events.columnCount = 5;
    events.headers = QStringList{tr("Latitude"), tr("Longitude"), tr("Description"),
                                 tr("Warning distance") + distanceUnit(units), tr("Warning time")};
    uint64_t eventNo = 0;
    for (int n = 0; n < static_cast<int>(route.waypoints.size()); ++n) {
        const Waypoint& waypoint = route.waypoints[static_cast<size_t>(n)];
        // Skipping an unnamed waypoint also leaves its events out of the second table.
        if (options.isOnlyNamed && waypoint.name.empty()) {
            continue;
        }
        QStringList cells;
        cells.reserve(static_cast<int>(included.size()));
        for (int column : included) {
            cells << waypointCell(column, route, n, schedule, units);
        }
        // Events are labelled with the first printed cell of their waypoint. That is its name
        // while the name column is included, otherwise the next included column, such as the
        // latitude.
        const QString label = cells.isEmpty() ? QString() : cells.first();
        // The key is the waypoint's place in the route, so skipped waypoints leave gaps in the
        // keys; the row count below is therefore taken from the rows.
        waypoints.rows.insert(static_cast<uint64_t>(n), cells);
        // Each event adds one row and one label together. The formatter matches labels to rows by
        // position, so the two must stay in step.
        for (const RouteEventMark& mark : waypoint.eventMarks) {
            events.rows.insert(eventNo++, QStringList{ecsUtils::latToStr(mark.position.latitude()),
                                                      ecsUtils::lonToStr(mark.position.longitude()),
                                                      printText(mark.description),
                                                      QString::number(distanceValue(mark.distAlarm, units), 'f', 2),
                                                      QString::number(mark.timeAlarm)});
            events.rowLabels << label;
        }
    }
    waypoints.rowCount = static_cast<uint64_t>(waypoints.rows.size());
    // Without events this is 0, which the formatter reads as no limit; there are no rows then, so
    // only the title and headings appear.
    events.rowCount = eventNo;
    formatter.addTable(waypoints);
    formatter.addLineBreak();
    formatter.addTable(events);
    formatter.addLineBreak();
    return formatter.document();
}

QString RoutePrintModel::routeListDocument(const std::vector<Route>& routes, const RoutePrintUnits& units)
{
    HTMLFormatter formatter(HTMLFormatter::Styled);
    formatter.addHeader(tr("ROUTE LIST"));
    formatter.addLineBreak();
    TableData table;
    table.columnCount = 6;
    table.rowCount = routes.size();
    table.headers = routeColumns(units);
    for (size_t i = 0; i < routes.size(); ++i) {
        table.rows.insert(i, routeInfo(routes[i], units));
    }
    formatter.addTable(table);
    return formatter.document();
}

void RoutePrintModel::prepareRouteToPrint()
{
    // Counted up before the checks, so that a document still being built for an earlier request is
    // dropped even if this one ends in an error.
    ++requestId;
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "GUI is nullptr";
        emit showInfo(tr("User interface not available"));
        return;
    }
    RoutesEditModel* editor = gui->m_routesEditModel;
    if (editor == nullptr) {
        ECS_LOG(ERROR) << "routesEditModel is nullptr";
        emit showInfo(tr("Data model not available"));
        return;
    }
    const std::shared_ptr<Route> route = editor->editableRoute();
    if (route == nullptr) {
        // Outside editing there is no route the document could be made of.
        ECS_LOG(ERROR) << "editable route is nullptr";
        emit showInfo(tr("Data model not available"));
        return;
    }
    // A missing schedule is passed on as an empty one, and the arrival and departure columns then
    // show placeholders.
    const std::vector<WaypointSchedule>* schedule = editor->routeWaypointSchedule();
    prepareRouteDocument(*route, schedule != nullptr ? *schedule : std::vector<WaypointSchedule>());
}

void RoutePrintModel::prepareRouteDocument(const Route& route, const std::vector<WaypointSchedule>& schedule)
{
    // Only the newest request may set the document, and this number lets its result be recognised.
    const int64_t request = ++requestId;
    isRoutePrint = true;
    // A snapshot of the settings: a column switched off while the task runs affects the next
    // document, not this one.
    RouteDocumentOptions options;
    options.units = RoutePrintUnits::current();
    options.columnInclude = columnInclude;
    options.isOnlyNamed = isOnlyNamed;
    // A route named North Sea in version 3 gives North_Sea_3_, to which onPrintClicked adds the
    // time. Characters unfit for a file name are replaced there.
    const QString baseName =
        QString::fromStdWString(route.name).replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char('_') +
        QString::number(route.version) + QLatin1Char('_');
    // Route, schedule and options are captured as copies, so the task does not depend on the
    // caller's objects or on later edits.
    m_tasks.start([this, request, route, schedule, options, baseName] {
        QString html = routeDocument(route, schedule, options);
        utils::QueuedCall::post(this, [this, request, html = std::move(html), baseName] {
            // If request 4 finishes after request 5 was made, the numbers differ and the older
            // document is thrown away.
            if (request != requestId.load()) {
                return;
            }
            // Orientation and file name change together with the document, so a print started
            // earlier still uses those of the document it prints.
            orientation = QPageLayout::Landscape;
            fileBaseName = baseName;
            setDocument(html);
        });
    });
}

void RoutePrintModel::prepareRouteListToPrint()
{
    const int64_t request = ++requestId;
    App* app = App::GetInstance();
    Routes* routes = app != nullptr ? app->GetRoutes() : nullptr;
    if (routes == nullptr) {
        ECS_LOG(ERROR) << "routes is nullptr";
        return;
    }
    // Deep copies, taken here: the stored routes are shared with the GUI thread, which changes
    // them in place (the departure time set from the table).
    std::vector<Route> copies;
    for (const RouteSP& route : routes->getRoutes()) {
        // Empty pointers in the list are passed over, as there is nothing to copy.
        if (route) {
            copies.push_back(*route);
        }
    }
    const RoutePrintUnits units = RoutePrintUnits::current();
    m_tasks.start([this, request, copies = std::move(copies), units] {
        if (copies.empty()) {
            ECS_LOG(ERROR) << "collection is nullptr";
            // With no routes to list, the previous document stays.
            return;
        }
        QString html = routeListDocument(copies, units);
        utils::QueuedCall::post(this, [this, request, html = std::move(html)] {
            if (request != requestId.load()) {
                return;
            }
            fileBaseName = tr("Route_list_");
            setDocument(html);
        });
    });
}

// Tries the path itself, then the path with _2, _3 and so on. The answer holds only for the moment
// of the check, which is why the print thread asks again when its rename fails.
QString RoutePrintModel::freePath(const QString& path)
{
    QString candidate = path;
    for (int suffix = 2; QFileInfo::exists(candidate); ++suffix) {
        candidate = path + QLatin1Char('_') + QString::number(suffix);
    }
    return candidate;
}

// Must run before printHtml, which takes the printable area from the page layout. The margins are
// left, top, right and bottom, and an orientation other than landscape is taken as portrait.
void RoutePrintModel::setUpPage(QPrinter& printer, int pageOrientation)
{
    printer.setPageOrientation(pageOrientation == QPageLayout::Landscape ? QPageLayout::Landscape
                                                                          : QPageLayout::Portrait);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(8.0, 10.0, 8.0, 12.0), QPageLayout::Millimeter);
}

// Lays the document out and prints it, returning false if the printer ends in its error state. It
// uses only its arguments and its own text document, as it runs on the print thread.
bool RoutePrintModel::printHtml(const QString& html, QPrinter& printer)
{
    QTextDocument text;
    // Where cells must wrap, they wrap between words: numbers, positions and times broken
    // inside would misread.
    QTextOption wrapping = text.defaultTextOption();
    wrapping.setWrapMode(QTextOption::WordWrap);
    text.setDefaultTextOption(wrapping);
    text.setHtml(html);
    // The rich-text layout draws collapsed borders by looking at the neighbours of every cell
    // of every page, seconds for a route of a thousand waypoints; single borders of one pixel
    // without spacing print alike.
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        // The formatter puts its tables at the top level of the body, so the root's direct child
        // frames are enough. Frames that are not tables fail the cast and are left alone.
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setBorderCollapse(false);
            table->setFormat(format);
        }
    }
    const QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
    const QSizeF page(area.width(), area.height());
    // A wide table squeezed onto the page wraps its cells, and wraps them inside words where
    // words do not fit. So the page is laid out as wide as the document runs unwrapped, up to
    // twice the paper's width, and printed scaled down to the paper; beyond that the cells wrap,
    // and a table whose words still do not fit widens the page once more.
    text.setTextWidth(-1);
    // With the text width unset, this is the width the document takes when no line has to wrap.
    const qreal natural = text.idealWidth();
    qreal width = page.width();
    if (natural > width) {
        // On paper 700 wide, a document of 1000 is laid out at 1000 and printed at 0.7 of its
        // size; one of 2000 is held to 1400, half size, and its cells wrap.
        width = std::min(natural, kMaxPrintShrink * page.width());
    }
    if (width > 0 && page.width() > 0) {
        // Height grows by the same factor as width, so the laid-out page keeps the paper's
        // proportions and fills it when scaled down.
        text.setPageSize(page * (width / page.width()));
        const qreal needed = text.size().width();
        // The half unit absorbs rounding, so the document is not laid out a second time for a
        // difference nobody would see.
        if (needed > width + 0.5) {
            text.setPageSize(page * (needed / page.width()));
        }
    }
    text.print(&printer);
    return printer.printerState() != QPrinter::Error;
}

// Checks the chosen output, opens a printer for it and hands the job to startPrint. Each failure
// is shown and ends the call before the printing flag is set, so the page is not left waiting for
// a print that never started.
void RoutePrintModel::onPrintClicked()
{
    const QString failure = tr("Print failure: ");
    std::unique_ptr<QPrinter> printer;
    QString partPath;
    QString target;
    const bool pdf = printerIndex == 0;
    if (!pdf) {
        // The list may have been refreshed since the choice.
        if (printerIndex < 1 || printerIndex > printers.size()) {
            ECS_LOG(ERROR) << "bad printer index";
            emit showInfo(failure + tr("printer not available"));
            return;
        }
        // The list has no entry for the PDF output, hence the shift by one. Screen resolution
        // keeps printer pixels comparable to the units of the text layout, which printHtml
        // measures against each other.
        printer = std::make_unique<QPrinter>(printers.at(printerIndex - 1), QPrinter::ScreenResolution);
    } else {
        App* app = App::GetInstance();
        GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
        if (gui == nullptr) {
            ECS_LOG(ERROR) << "GUI is nullptr";
            emit showInfo(failure + tr("user interface not available"));
            return;
        }
        if (gui->m_routesListModel == nullptr) {
            ECS_LOG(ERROR) << "routesListModel is nullptr";
            emit showInfo(failure + tr("data model not available"));
            return;
        }
        // The media as the route list's last query found them, which the page showed.
        const QStringList media = gui->m_routesListModel->mediaDirs();
        if (mediaIndex < 0 || mediaIndex >= media.size()) {
            ECS_LOG(ERROR) << "bad index";
            emit showInfo(failure + tr("incorrect media index"));
            return;
        }
        // The medium may have been pulled out since the list was made.
        if (!ecsUtils::isAvailableFlash(media.at(mediaIndex))) {
            ECS_LOG(ERROR) << "medium gone: " << media.at(mediaIndex).toStdString();
            emit showInfo(failure + tr("cannot write on the medium"));
            return;
        }
        // The name part is made harmless to the path first, and freePath then avoids a file that
        // already exists.
        target = freePath(media.at(mediaIndex) + QDir::separator() + printFileComponent(fileBaseName) +
                          m_time->now().toString(kPrintFileTimeFormat));
        // Printed beside its name and renamed when whole, so that a failed write leaves no
        // half a document under the name.
        QTemporaryFile part(target + QStringLiteral(".XXXXXX"));
        if (!part.open()) {
            ECS_LOG(ERROR) << "cannot write on the medium: " << target.toStdString();
            emit showInfo(failure + tr("cannot write on the medium"));
            return;
        }
        // The temporary file object ends with this block, but its file must stay, because the
        // printer writes into it by name.
        part.setAutoRemove(false);
        partPath = part.fileName();
        // Closed before the printer opens the same path for writing.
        part.close();
        printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(partPath);
    }
    setIsPrinting(true);
    setUpPage(*printer, orientation);
    startPrint(std::move(printer), pdf, partPath, target);
}

// Takes over the printer and runs the print on a thread of its own. For a PDF it also owns the
// partial file from here on: it is either renamed to the target or removed.
void RoutePrintModel::startPrint(std::unique_ptr<QPrinter> printer, bool pdf, QString partPath, QString target)
{
    const uint64_t job = ++m_nextJob;
    // The thread gets its own copy, so a document prepared meanwhile does not change the running
    // print.
    const QString html = getDocument();
    std::shared_ptr<QPrinter> owned(std::move(printer));
    std::unique_ptr<QThread> thread(QThread::create([this, job, pdf, html, owned, partPath, target]() mutable {
        // Linux keeps 15 bytes of a thread name, so tools list it as RoutePrintM pri.
        prctl(PR_SET_NAME, "RoutePrintM print", 0, 0, 0);
        bool printed = printHtml(html, *owned);
        // The thread gives up its hold on the printer before it looks at the written file.
        owned.reset();
        if (pdf) {
            if (printed) {
                // A whole PDF ends with its trailer.
                QFile written(partPath);
                // A file cut short, for instance on a full medium, lacks the end mark in its last
                // 16 bytes. The size test comes first so that the seek cannot go before the start
                // of the file.
                printed = written.open(QIODevice::ReadOnly) && written.size() > 16 &&
                          written.seek(written.size() - 16) && written.read(16).contains("%%EOF");
            }
            // Another print of the same second may have taken the name meanwhile.
            printed = printed && (QFile::rename(partPath, target) || QFile::rename(partPath, freePath(target)));
            // QFile::rename does not overwrite, so a name taken meanwhile fails the first attempt
            // and the second uses a fresh suffix. If both fail, or the PDF is not whole, the
            // partial file is removed.
            if (!printed) {
                QFile::remove(partPath);
            }
        }
        // Queued after success and failure alike, since onPrintFinished is what releases the
        // thread and updates the printing flag.
        utils::QueuedCall::post(this, [this, job, pdf, printed] { onPrintFinished(job, pdf, printed); });
    }));
    if (thread == nullptr) {
        ECS_LOG(ERROR) << "print thread not started";
        if (pdf) {
            QFile::remove(partPath);
        }
        // Other prints may still be running, so the flag follows the list instead of simply being
        // cleared.
        setIsPrinting(!m_printThreads.empty());
        emit showInfo(tr("Print failure: ") + (pdf ? tr("document not written") : tr("print job not formed")));
        return;
    }
    thread->start();
    // The thread may already have finished, but its closing call waits in this object's queue
    // until this method returns, so onPrintFinished finds the entry.
    m_printThreads.emplace_back(job, std::move(thread));
}

// Finds the thread by its job number, since several prints can run at once and need not end in the
// order they began.
void RoutePrintModel::onPrintFinished(uint64_t job, bool pdf, bool printed)
{
    for (auto it = m_printThreads.begin(); it != m_printThreads.end(); ++it) {
        if (it->first == job) {
            // Its last step was to post this call.
            it->second->wait();
            // Erasing destroys the QThread, which is allowed only after the wait above.
            m_printThreads.erase(it);
            break;
        }
    }
    // With two prints running, the flag stays set after the first ends and clears after the
    // second.
    setIsPrinting(!m_printThreads.empty());
    if (!printed) {
        ECS_LOG(ERROR) << (pdf ? "PDF not written" : "print job not formed");
        emit showInfo(tr("Print failure: ") + (pdf ? tr("document not written") : tr("print job not formed")));
        return;
    }
    emit showInfo(pdf ? tr("Document sent to media") : tr("Print job has formed"));
}

// Puts the page back to its starting choices: no preview mode, no medium, every column, all
// waypoints, portrait. A PDF print is refused until a medium is chosen again, because
// onPrintClicked rejects the index -1.
void RoutePrintModel::cleanup()
{
    setPrevMode(-1);
    setMediaIndex(-1);
    isRoutePrint = false;
    fileBaseName.clear();
    isOnlyNamed = false;
    orientation = QPageLayout::Portrait;
    columnInclude.fill(true);
    // Replaces the document by a styled one with an empty body, so the preview shows a blank page
    // instead of the last route.
    setDocument(HTMLFormatter(HTMLFormatter::Styled).document());
}

} // namespace velmora::ecs::gui
