#include "GUI/Logbook/LogbookSettingsModel.h"

#include <QDateTime>

#include "GUI/GuiBase.h"
#include "GUI/Settings/TooltipController.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "logbook/ILogBook.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

namespace {

const char* const kCaptions[LogbookSettingsModel::kRows] = {
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Reason for recording"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Current draught"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Drought by CWL"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Under keel allowance"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Water level correction"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Safety contour"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Safety depth"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Permissible distance to prohibited areas"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Hazard Detection Distance"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Hazard Detection Time"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "RADAR and/or AIS target activation distance"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "List of object display groups excluded from the \"Standard\" category"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "List of object display groups added to the \"Standard\" category"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Scale"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Orientation"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Motion mode"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Activated route"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Palette"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Sound"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Radar image"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "AIS"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Conditional time"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "River mode"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Chart generalization using SCAMIN"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Distance from the CCRP to the bow"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Distance from the CCRP to the stern"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Distance from the CCRP to port"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Distance from the CCRP to STB"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Dist. CCRP to GPS1 along Center plane"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Dist. CCRP to GPS1 across Center plane"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Dist. CCRP to GPS2 along Center plane"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Dist. CCRP to GPS2 across Center plane"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Dist. CCRP to RADAR1 along Center plane"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Dist. CCRP to RADAR1 across Center plane"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Dist. CCRP to RADAR2 along Center plane"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Dist. CCRP to RADAR2 across Center plane"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Dist. CCRP to transducer along Center plane"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Dist. CCRP to transducer across Center plane"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Offset of the transducer relative to the CWL"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "Vertical dimension relative to the CWL"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "RMS Input mode"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "CATZOC Input Mode"),
    QT_TRANSLATE_NOOP("LogbookSettingsModel", "CATZOC")};

QString journalTr(const char* text)
{
    return LogbookSettingsModel::tr(text);
}

QString absentText()
{
    return QStringLiteral("--");
}

QVariant lengthText(const std::optional<double>& value, const char* unit = "m")
{
    return value ? QVariant(QString::number(*value, 'f', 1) + QLatin1Char(' ') + journalTr(unit)) : QVariant(absentText());
}

QVariant onOffText(const std::optional<bool>& value)
{
    return value ? QVariant(*value ? journalTr("On") : journalTr("Off")) : QVariant(absentText());
}

QVariant wordsText(const std::optional<bool>& value, const char* whenTrue, const char* whenFalse)
{
    return value ? QVariant(*value ? journalTr(whenTrue) : journalTr(whenFalse)) : QVariant(absentText());
}

QVariant groupList(const std::optional<std::vector<std::string>>& names)
{
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    if (!names || root == nullptr || root->chartSettings() == nullptr) {
        return absentText();
    }
    QStringList list;
    for (const std::string& name : *names) {
        list << QString::fromStdString(name);
    }
    return list;
}

TooltipController* journalTooltips()
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    return gui != nullptr ? gui->m_tooltipController : nullptr;
}

} // namespace

LogbookSettingsModel::LogbookSettingsModel(QObject* parent) : LogbookBaseModel(parent) {}

LogbookSettingsModel::~LogbookSettingsModel()
{
    stopJobs();
}

int LogbookSettingsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kRows;
}

int LogbookSettingsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_page.size()) + 1;
}

QHash<int, QByteArray> LogbookSettingsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i <= static_cast<int>(m_page.size()); ++i) {
        names.insert(kCaptionRole + i, "value" + QByteArray::number(i));
    }
    return names;
}

QString LogbookSettingsModel::caption(int row)
{
    return row >= 0 && row < kRows ? tr(kCaptions[row]) : QString();
}

QVariant LogbookSettingsModel::valueOf(const LogRecordSettings& r, int row)
{
    switch (row) {
    case 0: return r.type == LogRecordType::SettingsActual ? tr("At startup") : tr("Changed");
    case 1: return lengthText(r.currentDraught);
    case 2: return lengthText(r.designedWaterlineDraught);
    case 3: return lengthText(r.underKeelAllowance);
    case 4: return lengthText(r.waterLevelCorrection);
    case 5: return lengthText(r.safetyContour);
    case 6: return lengthText(r.safetyDepth);
    case 7: return lengthText(r.prohibitedAreasDistance);
    case 8: return lengthText(r.hazardDetectionDistance, "km");
    case 9:
        return r.hazardDetectionTime
                   ? QVariant(QString::number(*r.hazardDetectionTime / 60.0, 'g', 6) + QLatin1Char(' ') + tr("min"))
                   : QVariant(absentText());
    case 10: return lengthText(r.targetActivationDistance, "km");
    case 11: return groupList(r.excludedDisplayGroups);
    case 12: return groupList(r.addedDisplayGroups);
    case 13: return r.scale ? QVariant(QString::number(static_cast<uint32_t>(*r.scale))) : QVariant(absentText());
    case 14: {
        static const char* const kOrientations[] = {"North", "CRSstb", "Course", "Route"};
        return r.orientation && *r.orientation < 4 ? QVariant(tr(kOrientations[*r.orientation])) : QVariant(absentText());
    }
    case 15: return wordsText(r.trueMotion, "True", "Relative");
    case 16: return r.activatedRoute ? QVariant(QString::fromStdString(*r.activatedRoute)) : QVariant(absentText());
    case 17: {
        static const char* const kPalettes[] = {"Day", "Dusk", "Night"};
        return r.palette && *r.palette >= 0 && *r.palette < 3 ? QVariant(tr(kPalettes[*r.palette]))
                                                               : QVariant(absentText());
    }
    case 18: return onOffText(r.sound);
    case 19: return onOffText(r.radarImage);
    case 20: return onOffText(r.ais);
    case 21: return wordsText(r.conditionalTime, "Conditional", "System");
    case 22: return r.riverMode ? QVariant(*r.riverMode == 0 ? tr("River") : tr("Sea")) : QVariant(absentText());
    case 23: return onOffText(r.scamin);
    case 24: return lengthText(r.ccrpToBow);
    case 25: return lengthText(r.ccrpToStern);
    case 26: return lengthText(r.ccrpToPort);
    case 27: return lengthText(r.ccrpToStarboard);
    case 28: return lengthText(r.gps1Along);
    case 29: return lengthText(r.gps1Across);
    case 30: return lengthText(r.gps2Along);
    case 31: return lengthText(r.gps2Across);
    case 32: return lengthText(r.radar1Along);
    case 33: return lengthText(r.radar1Across);
    case 34: return lengthText(r.radar2Along);
    case 35: return lengthText(r.radar2Across);
    case 36: return lengthText(r.transducerAlong);
    case 37: return lengthText(r.transducerAcross);
    case 38: return lengthText(r.transducerOffsetCwl);
    case 39: return lengthText(r.verticalDimensionCwl);
    case 40: return r.rmsInputMode ? QVariant(*r.rmsInputMode == 'm' ? tr("Manual") : tr("Auto")) : QVariant(absentText());
    case 41:
        return r.catzocInputMode ? QVariant(*r.catzocInputMode == 'm' ? tr("Manual Input") : tr("Auto"))
                                 : QVariant(absentText());
    case 42: return r.catzocInputMode ? lengthText(r.catzocValue) : QVariant(absentText());
    default: return {};
    }
}

QVariant LogbookSettingsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= kRows) {
        return {};
    }
    if (role == kCaptionRole) {
        return caption(index.row());
    }
    const int record = role - kCaptionRole - 1;
    if (record < 0 || record >= static_cast<int>(m_page.size())) {
        return {};
    }
    return valueOf(m_page[static_cast<size_t>(record)], index.row());
}

QString LogbookSettingsModel::getColumnTitle(int index) const
{
    if (index == 0) {
        return tr("Defined settings");
    }
    if (index < 1 || index > static_cast<int>(m_page.size())) {
        return QString();
    }
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(m_page[static_cast<size_t>(index - 1)].time))
        .toString(QStringLiteral("dd.MM.yyyy\r\nhh:mm:ss"));
}

QString LogbookSettingsModel::getTooltip(int index) const
{
    using A = TooltipController::Abbreviation;
    // The tooltip controller may be missing: then the captions carry no tooltip.
    TooltipController* tooltips = journalTooltips();
    if (tooltips == nullptr) {
        return QString();
    }
    auto joined = [tooltips](A first, A second) {
        return tooltips->getAbbrevStr(first) + QStringLiteral(" | ") + tooltips->getAbbrevStr(second);
    };
    switch (index) {
    case 10: return joined(A::RADAR, A::AIS);
    case 19: return tooltips->getAbbrevStr(A::RADAR_INFO);
    case 20: return tooltips->getAbbrevStr(A::AIS);
    case 23: return tooltips->getAbbrevStr(A::SCAMIN);
    case 28:
    case 29:
    case 30:
    case 31: return tooltips->getAbbrevStr(A::GNSS);
    case 32:
    case 33:
    case 34:
    case 35: return tooltips->getAbbrevStr(A::RADAR);
    case 40: return tooltips->getAbbrevStr(A::RMS);
    case 41: return tooltips->getAbbrevStr(A::CATZOC);
    case 42: return joined(A::RMS, A::CATZOC);
    default: return QString();
    }
}

void LogbookSettingsModel::setTotalPages(int totalPages)
{
    if (totalPages != m_totalPages) {
        m_totalPages = totalPages;
        emit totalPagesChanged(totalPages);
    }
}

void LogbookSettingsModel::setCurrPageNumb(int currPageNumb)
{
    if (currPageNumb < 0 || currPageNumb >= m_totalPages) {
        return;
    }
    m_currPage = currPageNumb;
    emit currPageNumbChanged(currPageNumb);
    beginResetModel();
    {
        std::lock_guard<std::mutex> lock(m_pageMutex);
        m_page.clear();
        const size_t first = static_cast<size_t>(currPageNumb) * kRecordsPerPage;
        for (size_t i = first; i < m_all.size() && i < first + kRecordsPerPage; ++i) {
            m_page.push_back(m_all[i]);
        }
    }
    endResetModel();
    emit resetTable();
}

void LogbookSettingsModel::asyncRefresh()
{
    nameThread("LogbookSetsM refresh");
    emit busyChanged(true);
    const Span span = this->span();
    if (std::shared_ptr<ILogBook> logbook = openLogbook()) {
        std::vector<LogRecordSettingsAll> rows;
        uint64_t count = 0;
        logbook->selectSettings(span.from, span.to, span.interval, 1, rows, count);
        std::lock_guard<std::mutex> lock(m_pageMutex);
        m_fresh = std::move(rows);
    }
    emit busyChanged(false);
}

void LogbookSettingsModel::resetView()
{
    {
        std::lock_guard<std::mutex> lock(m_pageMutex);
        if (m_fresh) {
            m_all = std::move(*m_fresh);
            m_fresh.reset();
        }
    }
    setTotalPages(static_cast<int>((m_all.size() + kRecordsPerPage - 1) / kRecordsPerPage));
    if (m_all.empty()) {
        beginResetModel();
        {
            std::lock_guard<std::mutex> lock(m_pageMutex);
            m_page.clear();
        }
        endResetModel();
        m_currPage = 0;
        emit currPageNumbChanged(0);
        emit resetTable();
    } else {
        setCurrPageNumb(0);
    }
    emit resetTable();
}

} // namespace velmora::ecs::gui
