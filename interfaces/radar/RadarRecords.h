#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

// One line of a radar monitoring report; the int is the radar module's own and is not read here.
struct MonitoringRecord {
    QString name;
    QString value;
    int reserved = 0;
};
Q_DECLARE_METATYPE(MonitoringRecord)
Q_DECLARE_METATYPE(QVector<MonitoringRecord>)

// How a numeric radar setting is edited: the radar module sends one as the value of
// RadarAdjust_DistancePresentation.
struct NumericParamPresentation {
    double step = 1.0;
    double from = 0.0;
    double to = 100.0;
    unsigned int decimals = 0;
};
Q_DECLARE_METATYPE(NumericParamPresentation)

namespace radar_records {
// Both sides register the records before the first report crosses a thread.
inline void registerMetaTypes()
{
    qRegisterMetaType<MonitoringRecord>("MonitoringRecord");
    qRegisterMetaType<QVector<MonitoringRecord>>("MonitoringTable");
    qRegisterMetaType<NumericParamPresentation>("NumericParamPresentation");
}
} // namespace radar_records
