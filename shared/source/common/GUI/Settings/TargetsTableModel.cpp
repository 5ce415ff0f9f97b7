#include "GUI/Settings/TargetsTableModel.h"

#include <QQmlContext>

#include <cmath>
#include <limits>
#include <new>

#include "Clients/IUswRadioStationHandlerClient.h"
#include "GUI/GuiBase.h"
#include "GUI/Settings/TargetsTableProxyModel.h"
#include "Vessel/TargetId.h"
#include "Vessel/Targets.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/Codes.h"
#include "sdk/IAisManager.h"
#include "sdk/IArpaManager.h"
#include "sdk/IDictionaries.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/ITarget.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

namespace codes = ::sdk_codes;

constexpr int kTypeAis = 0;
constexpr int kTypeArpa = 1;
constexpr int kTypeUsw = 2;
constexpr int kFirstDetailCode = 52002;
constexpr int kLastDetailCode = 52449;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Leaves out what the table never shows: targets without a readable id and ASM objects.
class TargetsFilter : public ITargetsFilter {
public:
    bool isFiltered(const ITargetSP& target) const override
    {
        uint64_t id = 0;
        return target == nullptr || !target->getId(id) || (id & vessel::TargetId::kAsmBit) != 0;
    }
};

// A double attribute; none when absent or not a number type.
QVariant doubleAttribute(const ITarget& target, int code)
{
    QVariant value;
    if (!target.getAttributeValue(code, value)) {
        return {};
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? QVariant(number) : QVariant();
}

double doubleOrNaN(const ITarget& target, int code)
{
    const QVariant value = doubleAttribute(target, code);
    return value.isValid() ? value.toDouble() : kNaN;
}

int cpaCode(const ITarget& target) { return target.getType() == kTypeArpa ? codes::TargetArpaCpa : codes::TargetAisCpa; }
int tcpaCode(const ITarget& target)
{
    return target.getType() == kTypeArpa ? codes::TargetArpaTcpa : codes::TargetAisTcpa;
}

} // namespace

TargetsTableModel::TargetsTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_proxy = new (std::nothrow) TargetsTableProxyModel(this);
}

int TargetsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TargetsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

std::shared_ptr<ITarget> TargetsTableModel::target(int row) const
{
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<size_t>(row)] : nullptr;
}

QString TargetsTableModel::tcpaText(double minutes)
{
    if (std::isnan(minutes)) {
        return tr("N/D");
    }
    if (minutes < 0) {
        return QStringLiteral("---");
    }
    double whole = 0.0;
    const double rest = std::modf(std::abs(minutes), &whole);
    auto m = static_cast<long long>(whole);
    auto s = static_cast<long long>(std::lround(rest * 60.0));
    if (s > 59) {
        ++m;
        s = 0;
    }
    return QString::number(m) + tr("min") + QLatin1Char(' ') + QString::number(s) + tr("sec");
}

QVariant TargetsTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(m_rows.size())) {
        return {};
    }
    const std::shared_ptr<ITarget>& target = m_rows[static_cast<size_t>(index.row())];
    if (target == nullptr) {
        return {};
    }
    const int type = target->getType();
    switch (role) {
    case NameRole: {
        QString name;
        return target->GetAttributeValueT<QString>(codes::TargetName, name) ? QVariant(name) : QVariant();
    }
    case CallSignRole: {
        QString callSign;
        return type == kTypeAis && target->GetAttributeValueT<QString>(codes::TargetCallSign, callSign)
            ? QVariant(callSign)
            : QVariant();
    }
    case DistRole:
        return doubleAttribute(*target, codes::TargetDistance);
    case BrgRole:
        return doubleAttribute(*target, codes::TargetTrueBearing);
    case CpaRole: {
        const double tcpa = doubleOrNaN(*target, tcpaCode(*target));
        if (tcpa < 0) {
            return -1;
        }
        return doubleOrNaN(*target, cpaCode(*target));
    }
    case TcpaRole:
        return tcpaText(doubleOrNaN(*target, tcpaCode(*target)));
    case TcpaDoubleRole:
        return doubleOrNaN(*target, tcpaCode(*target));
    case CogRole:
        return doubleAttribute(*target, codes::TargetCog);
    case SogRole:
        return doubleAttribute(*target, codes::TargetSog);
    case HdgRole:
        return doubleAttribute(*target, codes::TargetHeading);
    case LatRole:
    case LonRole: {
        QGeoCoordinate position;
        if (!target->getPosition(position)) {
            return {};
        }
        return role == LatRole ? ecsUtils::latToStr(position.latitude()) : ecsUtils::lonToStr(position.longitude());
    }
    case SourceRole:
        return target->getSourceName();
    case IndexRole:
        return index.row();
    case HasDetailedInfoRole:
        return type == kTypeAis || type == kTypeArpa;
    case NumberRole: {
        unsigned number = 0;
        const int code = type == kTypeArpa ? codes::TargetArpaNumber : codes::TargetMmsi;
        if ((type == kTypeAis || type == kTypeArpa || type == kTypeUsw)
            && target->GetAttributeValueT<unsigned>(code, number)) {
            return QString::number(number);
        }
        return tr("N/D");
    }
    case HasUnreadMessageRole: {
        bool unread = false;
        return type == kTypeAis && target->GetAttributeValueT<bool>(codes::TargetUnreadMessage, unread) && unread;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> TargetsTableModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
        {NameRole, "name"},
        {CallSignRole, "callSign"},
        {DistRole, "dist"},
        {BrgRole, "brg"},
        {CpaRole, "cpa"},
        {TcpaRole, "tcpa"},
        {TcpaDoubleRole, "tcpaDouble"},
        {CogRole, "cog"},
        {SogRole, "sog"},
        {HdgRole, "hdg"},
        {LatRole, "lat"},
        {LonRole, "lon"},
        {SourceRole, "source"},
        {IndexRole, "targetIndex"},
        {HasDetailedInfoRole, "hasDetailedInfo"},
        {NumberRole, "number"},
        {HasUnreadMessageRole, "hasUnreadMessage"},
    };
    return names;
}

void TargetsTableModel::initialize(QQmlContext* context)
{
    if (m_proxy == nullptr) {
        ECS_LOG(ERROR) << "Failed create TargetsTableProxyModel";
    } else {
        m_proxy->initialize(this);
        if (context != nullptr) {
            context->setContextProperty(QStringLiteral("TargetsTableProxyModel"), m_proxy);
        }
    }
    setAisMessagesLogicEnabled(false);
    if (vessel::Targets* targets = App::GetInstance()->GetTargets()) {
        // The worker emits it from its own thread: the refresh then arrives queued here.
        connect(targets, &vessel::Targets::targetSelected, this, [this] { refresh(); });
    }
}

void TargetsTableModel::shutdown()
{
    m_running = false;
    replaceRows({});
}

void TargetsTableModel::replaceRows(std::vector<std::shared_ptr<ITarget>> rows)
{
    const int before = static_cast<int>(m_rows.size());
    const int after = static_cast<int>(rows.size());
    if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        m_rows = std::move(rows);
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows(QModelIndex(), after, before - 1);
        m_rows = std::move(rows);
        endRemoveRows();
    } else {
        m_rows = std::move(rows);
    }
}

bool TargetsTableModel::refresh()
{
    App* app = App::GetInstance();
    const std::shared_ptr<ISdkManager> sdk = app->getSDKManager();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk is nullptr";
        return true;
    }
    if (!m_running) {
        replaceRows({});
        return true;
    }
    std::vector<std::shared_ptr<ITarget>> rows;
    if (const std::shared_ptr<IAisManager> ais = sdk->getAisManager()) {
        std::vector<std::shared_ptr<ITarget>> aisTargets;
        const TargetsFilter filter;
        if (ais->getTargets(aisTargets, &filter)) {
            rows.insert(rows.end(), aisTargets.begin(), aisTargets.end());
        }
    } else {
        ECS_LOG(ERROR) << "sdk ais is nullptr";
    }
    if (const std::shared_ptr<IArpaManager> arpa = sdk->getArpaManager()) {
        std::vector<std::shared_ptr<ITarget>> arpaTargets;
        arpa->getTargets(arpaTargets);
        rows.insert(rows.end(), arpaTargets.begin(), arpaTargets.end());
    } else {
        ECS_LOG(ERROR) << "sdk arpa is nullptr";
    }
    if (IUswRadioStationHandlerClient* usw = app->uswRadioStationHandlerClient()) {
        usw->getAllTargets(rows);
    } else {
        ECS_LOG(ERROR) << "UswRadioStationHandler is nullptr";
    }
    replaceRows(std::move(rows));
    if (!m_rows.empty()) {
        emit dataChanged(index(0, 0), index(static_cast<int>(m_rows.size()) - 1, kColumns - 1));
    }
    // After the proxy has re-sorted on the change above.
    updateSelectedRow();
    return true;
}

void TargetsTableModel::updateSelectedRow()
{
    vessel::Targets* targets = App::GetInstance()->GetTargets();
    if (targets == nullptr || m_proxy == nullptr) {
        return;
    }
    int row = -1;
    if (const std::shared_ptr<ITarget> selected = targets->getSelectedTarget()) {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i] != nullptr && m_rows[i]->isEqual(selected)) {
                const QModelIndex mapped = m_proxy->mapFromSource(index(static_cast<int>(i), 0));
                row = mapped.isValid() ? mapped.row() : -1;
                break;
            }
        }
    }
    setSelectedRow(row);
}

void TargetsTableModel::setSelectedRow(int row)
{
    if (row != m_selectedRow) {
        m_selectedRow = row;
        emit selectedRowChanged();
    }
}

void TargetsTableModel::setMode(int mode)
{
    if (mode != m_mode) {
        m_mode = mode;
        emit modeChanged(mode);
    }
}

void TargetsTableModel::setAisMessagesLogicEnabled(bool enabled)
{
    if (enabled != m_aisMessagesLogicEnabled) {
        m_aisMessagesLogicEnabled = enabled;
        emit aisMessagesLogicEnabledChanged(enabled);
    }
}

void TargetsTableModel::selectTargetFromTable(unsigned row)
{
    if (row >= m_rows.size()) {
        return;
    }
    vessel::Targets* targets = App::GetInstance()->GetTargets();
    if (targets == nullptr) {
        ECS_LOG(ERROR) << "targets is nullptr";
        return;
    }
    if (m_proxy == nullptr) {
        return;
    }
    const QModelIndex source = m_proxy->mapToSource(m_proxy->index(static_cast<int>(row), 0));
    if (!source.isValid()) {
        return;
    }
    // Copied: the refresh below replaces the rows.
    const std::shared_ptr<ITarget> chosen = m_rows[static_cast<size_t>(source.row())];
    targets->selectTarget(chosen);
    refresh();
}

void TargetsTableModel::centerOnTarget(int rowIndex)
{
    const std::shared_ptr<ITarget> chosen = target(rowIndex);
    QGeoCoordinate position;
    if (chosen == nullptr || !chosen->getPosition(position)) {
        return;
    }
    GuiBase* gui = App::GetInstance()->GetGui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"));
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "main scene is nullptr";
        return;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return;
    }
    sdkScene->setSceneCenter(position);
}

QStringList TargetsTableModel::getTargetDetailedInfo(std::shared_ptr<ITarget> target)
{
    const std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
    const std::shared_ptr<IDictionaries> dictionaries = sdk != nullptr ? sdk->getDictionaries() : nullptr;
    const std::shared_ptr<IVesselDictionary> dictionary =
        dictionaries != nullptr ? dictionaries->getVesselDictionary() : nullptr;
    if (dictionary == nullptr) {
        ECS_LOG(ERROR) << "Vessel dictionary is nullptr";
        return {};
    }
    QStringList info;
    if (target == nullptr) {
        return info;
    }
    for (int code = kFirstDetailCode; code <= kLastDetailCode; ++code) {
        QVariant value;
        if (!target->getAttributeValue(code, value)) {
            continue;
        }
        std::wstring description;
        int unitKind = -1;
        std::wstring name;
        if (!dictionary->getAttributeDescription(code, description, unitKind)
            || !dictionary->getAttributeValueKind(code, name)) {
            continue;
        }
        const QString displayName = QString::fromStdWString(name);
        bool isInt = false;
        const int asInt = value.toInt(&isInt);
        std::wstring text;
        if (isInt && dictionary->getEnumValueText(code, asInt, text)) {
            info << displayName + QLatin1Char(';') + QString::fromStdWString(text) + QLatin1Char(';');
            continue;
        }
        const QString valueText = static_cast<QMetaType::Type>(value.type()) == QMetaType::Double
            ? QString::number(value.toDouble(), 'f', 2)
            : value.toString();
        info << displayName + QLatin1Char(';') + valueText + QLatin1Char(';') + QString::number(unitKind);
    }
    return info;
}

void TargetsTableModel::openTargetDetailedInfoPageByIndex(int index)
{
    const std::shared_ptr<ITarget> chosen = target(index);
    if (chosen == nullptr) {
        return;
    }
    setMode(1);
    emit targetDetailedInfoChanged(getTargetDetailedInfo(chosen));
}

void TargetsTableModel::openSelectedTargetDetailedInfo()
{
    if (m_selectedRow == -1 || m_proxy == nullptr) {
        return;
    }
    setMode(1);
    const QModelIndex source = m_proxy->mapToSource(m_proxy->index(m_selectedRow, 0));
    if (source.isValid()) {
        emit targetDetailedInfoChanged(getTargetDetailedInfo(target(source.row())));
    }
}

} // namespace velmora::ecs::gui
