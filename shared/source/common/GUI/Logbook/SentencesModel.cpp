#include "GUI/Logbook/SentencesModel.h"

#include "Settings/CommonData.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "logbook/ILogBook.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

using settings::CommonData;

namespace {

CommonData* sentencesCommonData()
{
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    return root != nullptr ? root->commonData() : nullptr;
}

} // namespace

SentencesModel::SentencesModel(QObject* parent) : LogbookPageModel(10, parent)
{
    m_columns = {{QStringLiteral("cbUtc"), true},           {QStringLiteral("cbTimeZone"), false},
                 {QStringLiteral("cbSensorId"), false},     {QStringLiteral("cbSensorName"), true},
                 {QStringLiteral("cbSensorPriority"), false}, {QStringLiteral("cbSensorActive"), false},
                 {QStringLiteral("cbDatatype"), true},      {QStringLiteral("cbContent"), false}};
    if (CommonData* common = sentencesCommonData()) {
        const QVariantMap stored = common->getCommonData(CommonData::LOGBOOK_RAWDATA_COLUMNS_VISIBLE).toMap();
        if (!stored.isEmpty()) {
            m_columns = stored;
        }
    }
}

SentencesModel::~SentencesModel()
{
    stopJobs();
}

QHash<int, QByteArray> SentencesModel::roleNames() const
{
    return {{dateRole, "dateRole"},
            {idRole, "idRole"},
            {timeRole, "timeRole"},
            {timeZoneRole, "timeZoneRole"},
            {sensorIdRole, "sensorIdRole"},
            {sensorNameRole, "sensorNameRole"},
            {sensorPriorityRole, "sensorPriorityRole"},
            {sensorActiveRole, "sensorActiveRole"},
            {datatypeRole, "datatypeRole"},
            {contentRole, "contentRole"}};
}

QString SentencesModel::dataTypeName(int32_t dataType)
{
    static const char* const kNames[] = {"GNSS Lat/Lon",
                                         "GNSS Datetime",
                                         "GNSS Datum",
                                         "GNSS COG/SOG",
                                         "GNSS HDOP",
                                         "GNSS Deviation",
                                         "GNSS Magnetic variation",
                                         "Compass Heading",
                                         "AIS ownship data",
                                         "AIS target data",
                                         "Echo Depth",
                                         nullptr,
                                         "Echo water temperature",
                                         "ARPA RSD",
                                         "ARPA TTM",
                                         "ARPA TTD",
                                         "ARPA TLB",
                                         "ARPA TLL",
                                         "BAM HBT",
                                         "BAM ACN",
                                         "STW",
                                         "ROT",
                                         "RRT",
                                         "Distress info",
                                         "Distress additional info",
                                         "USW radio target info",
                                         "BNWAS Event",
                                         "AIS text message",
                                         "AIS text message Ack.",
                                         "NAVTEX message",
                                         "Anemometer",
                                         "Navigation status"};
    constexpr int32_t kCount = static_cast<int32_t>(sizeof(kNames) / sizeof(kNames[0]));
    if (dataType < 0 || dataType >= kCount || kNames[dataType] == nullptr) {
        return tr("N/D");
    }
    return tr(kNames[dataType]);
}

QVariant SentencesModel::data(const QModelIndex& index, int role) const
{
    const LogRecordRawSensorData* found = rowAt(index);
    if (found == nullptr) {
        return {};
    }
    const LogRecordRawSensorData& row = *found;
    switch (role) {
    case dateRole: return dateText(row.time);
    case idRole: return QString::number(row.id);
    case timeRole: return timeText(row.time);
    case timeZoneRole: return offsetText(row.timeZoneOffset);
    case sensorIdRole: return QString::fromStdString(row.sensorId);
    case sensorNameRole: return QString::fromStdString(row.sensorName);
    case sensorPriorityRole: return QString::number(row.sensorPriority);
    case sensorActiveRole: return row.sensorActive ? tr("Primary") : tr("Secondary");
    case datatypeRole: return dataTypeName(row.dataType);
    case contentRole: return QString::fromStdString(row.content);
    default: return {};
    }
}

void SentencesModel::asyncRefresh()
{
    // One line for a missing and for a closed logbook, as the page has always logged it.
    refreshRows("SentencesM refresh", "External logbook is nullptr", "select failed",
                [](ILogBook& logbook, const Span& span, std::vector<LogRecordRawSensorData>& rows) {
                    uint64_t count = 0;
                    return logbook.selectRawSensorData(span.from, span.to, span.interval, 1, rows, count);
                });
}

void SentencesModel::setVisibilityColumn(QString columnName, bool visible)
{
    m_columns.insert(columnName, visible);
    emit visibilityColumnsChanged();
    if (CommonData* common = sentencesCommonData()) {
        common->setCommonData(CommonData::LOGBOOK_RAWDATA_COLUMNS_VISIBLE, m_columns);
    }
}

} // namespace velmora::ecs::gui
