/*
 * Reads the selected target's attributes into a map keyed by the page's field names, and opens the
 * detail page of the targets table. Each call to getSelectedTargetData asks the application for
 * its targets client and that client for the selected target; without either, the map stays empty.
 * A value the target does not report gets no key in the map, but the time to CPA is set whenever
 * there is a target, because tcpaText also has a text for a missing value.
 */
#include "GUI/Radar/RadarTargetModel.h"

#include <QCoreApplication>
#include <QGeoCoordinate>
#include <QQmlApplicationEngine>
#include <QQmlContext>

#include <cmath>
#include <memory>

#include "Clients/ITargetsClient.h"
#include "GUI/GuiBase.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/ITarget.h"

namespace velmora::ecs::gui {

namespace {

// Ties a key of the result map to the code the target is asked with and the type the value is
// converted to.
struct Attribute {
    const char* key;
    int code;
    QMetaType::Type type;
};

// In the order the page's fields are read.
const Attribute kAttributes[] = {
    {"name", 52043, QMetaType::QString},    {"number", 52070, QMetaType::Int},  {"cpa", 52047, QMetaType::Double},
    {"cog", 52002, QMetaType::Double},      {"sog", 52006, QMetaType::Double},  {"brgTrue", 52044, QMetaType::Double},
    {"brgRel", 52045, QMetaType::Double},   {"dist", 52046, QMetaType::Double}, {"Status", 52083, QMetaType::UInt},
    {"isRef", 52071, QMetaType::Bool},      {"refValue", 52072, QMetaType::UInt},
};
// Kept out of the table because its value reaches the page as text made by tcpaText.
constexpr int kTcpaAttribute = 52048;

QString tr(const char* text) { return QCoreApplication::translate("velmora::ecs::gui::RadarTargetModel", text); }

QString minSec(const QString& minutes, int seconds)
{
    return minutes + " " + tr("min") + " " + QString::number(seconds) + " " + tr("sec");
}

} // namespace

RadarTargetModel::RadarTargetModel(QObject* parent) : QObject(parent) {}

// Splits the value by its floor: 2.5 has floor 2 and a rest of 30 seconds, giving 2 min 30 sec.
QString RadarTargetModel::tcpaText(const QVariant& minutes)
{
    bool ok = false;
    const double t = minutes.toDouble(&ok);
    if (!minutes.isValid() || !ok || std::isnan(t)) {
        return tr("N/D");
    }
    const double m = std::floor(t);
    const double s = (t - m) * 60.0;
    const auto number = [](double v) { return QString::number(static_cast<long long>(v)); };
    // Infinity equals its floor and ends here, before number() would cast it to an integer.
    if (t == m) {
        return minSec(QString::number(t, 'g', 6), 0);
    }
    if (t >= 0) {
        const int seconds = static_cast<int>(std::fabs(std::round(s)));
        // Rounding can fill the minute: 2.995 leaves 59.7 seconds, which round to 60 and become 3
        // min 0 sec.
        return seconds == 60 ? minSec(number(m + 1), 0) : minSec(number(m), seconds);
    }
    // The floor of a negative time lies further from zero, so the seconds count back from 60:
    // -1.25 has floor -2 and a rest of 45, giving -1 min 15 sec.
    const int seconds = 60 - static_cast<int>(std::fabs(std::round(s)));
    // The rest rounded to 0, so the floor is the whole answer: -1.999 becomes -2 min 0 sec.
    if (seconds == 60) {
        return minSec(number(m), 0);
    }
    // Between -1 and 0 minutes the whole minutes are 0: the sign is written all the same, so a
    // CPA that has passed never reads as one to come.
    return minSec(m + 1 == 0 ? QStringLiteral("-0") : number(m + 1), seconds);
}

QVariantMap RadarTargetModel::getSelectedTargetData() const
{
    QVariantMap data;
    App* app = App::GetInstance();
    ITargetsClient* targets = app != nullptr ? app->targetsClient() : nullptr;
    if (targets == nullptr) {
        ECS_LOG(ERROR) << "targets is nullptr";
        return data;
    }
    const std::shared_ptr<ITarget> target = targets->getSelectedTarget();
    if (!target) {
        ECS_LOG(ERROR) << "selected target is nullptr";
        return data;
    }
    QGeoCoordinate position;
    if (target->getPosition(position)) {
        data.insert(QStringLiteral("lat"), position.latitude());
        data.insert(QStringLiteral("lon"), position.longitude());
    }
    for (const Attribute& attribute : kAttributes) {
        QVariant value;
        if (target->getAttributeValue(attribute.code, value)) {
            if (attribute.type == QMetaType::QString) {
                data.insert(QLatin1String(attribute.key), value.toString());
            } else {
                value.convert(attribute.type);
                data.insert(QLatin1String(attribute.key), value);
            }
        }
    }
    QVariant tcpa;
    if (!target->getAttributeValue(kTcpaAttribute, tcpa)) {
        // An invalid value makes tcpaText answer N/D.
        tcpa = QVariant();
    }
    data.insert(QStringLiteral("tcpa"), tcpaText(tcpa));
    return data;
}

void RadarTargetModel::openTargetDetailedInfoPage()
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui == nullptr || gui->engine() == nullptr) {
        return;
    }
    // The targets table is reached as QML reaches it.
    auto* table = gui->engine()->rootContext()->contextProperty(QStringLiteral("TargetsTableModel")).value<QObject*>();
    if (table != nullptr) {
        QMetaObject::invokeMethod(table, "openSelectedTargetDetailedInfo");
    }
}

} // namespace velmora::ecs::gui
