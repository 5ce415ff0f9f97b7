/*
 * Turns a pick on the chart into a tree with two fixed groups and feeds an attribute table with
 * the details of a clicked node. A new pick is copied, the old nodes are dropped, the features are
 * sorted, and nodes are then built that hold addresses inside the copy, so the copy must outlive
 * them and stay unmoved. Model indexes carry node addresses, and the hidden root stands for the
 * invalid index. Marks are set through the nodes, so they are cleared while the old nodes still
 * exist. initialize has to supply the table before attribute values or details can appear.
 */
#include "GUI/ObjectInfo/ObjInfoTreeModel.h"

#include <QDateTime>

#include <algorithm>

#include "GUI/GuiBase.h"
#include "GUI/ObjectInfo/ObjInfoTreeModelNode.h"
#include "GUI/SceneControls/MainScene.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IChartCell.h"
#include "sdk/IChartObject.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

// Role numbers are handed out once for the whole class.
int g_nextInspectorRole = Qt::UserRole + 1;

QString inspectorWide(const std::wstring& text)
{
    // Chart texts are nearly always within the basic plane: copied straight across, the
    // codec only for the rare character beyond it.
    QString out(static_cast<int>(text.size()), Qt::Uninitialized);
    QChar* data = out.data();
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<uint32_t>(text[i]);
        // Values up to 0xD7FF and from 0xE000 to 0xFFFF fit one QChar each. A larger one, such as
        // 0x1F600, takes two, more than out was sized for, so the partly filled buffer is dropped
        // and the whole text is converted again.
        if (c >= 0xD800 && (c < 0xE000 || c > 0xFFFF)) {
            return QString::fromUcs4(reinterpret_cast<const uint*>(text.data()), static_cast<int>(text.size()));
        }
        data[i] = QChar(static_cast<ushort>(c));
    }
    return out;
}

// A refused call and an accepted call that leaves an invalid variant both log the text and give
// the fallback. A valid variant that cannot be converted gives a default T instead, not the
// fallback.
template <class T>
T inspectedCellValue(const IChartCell& cell, int id, T fallback, const char* what, bool* delivered = nullptr)
{
    QVariant value;
    if (!cell.getAttribute(id, value) || !value.isValid()) {
        ECS_LOG(WARNING) << what;
        if (delivered != nullptr) {
            *delivered = false;
        }
        return fallback;
    }
    if (delivered != nullptr) {
        *delivered = true;
    }
    return value.value<T>();
}

} // namespace

ObjInfoTreeModel::ObjInfoTreeModel(QObject* parent) : QAbstractItemModel(parent)
{
    // The root and both groups live as long as the model; a new pick only empties the groups.
    m_root = new ObjInfoTreeModelNode(QStringLiteral("root"), QString(), nullptr, this);
    m_chartGroup = new ObjInfoTreeModelNode(tr("Chart"), QString(), nullptr, this);
    m_objectGroup = new ObjInfoTreeModelNode(tr("Object"), QString(), nullptr, this);
    // This order puts Chart at row 0 and Object at row 1, and getObjectNodeRow returns that 1 as a
    // constant.
    m_root->insertNode(m_chartGroup, -1);
    m_root->insertNode(m_objectGroup, -1);
    // setRoles numbers the names in list order, so they must stand in the order of the Roles enum.
    setRoles({QStringLiteral("nameRole"), QStringLiteral("aliasRole"), QStringLiteral("infoRole"),
              QStringLiteral("highlightRole")});
}

ObjInfoTreeModel::~ObjInfoTreeModel()
{
    // The table may still point into the stored pick.
    if (m_table != nullptr) {
        m_table->setAtt(nullptr);
    }
    // The root deletes the whole tree through the child lists while m_info, which the nodes point
    // into, is still alive. Each node also leaves the model's QObject children as it dies, so the
    // base destructor does not delete it a second time.
    delete m_root;
    m_root = nullptr;
}

QModelIndex ObjInfoTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0)) {
        return {};
    }
    // An invalid parent gives the root, so rows 0 and 1 at the top are the groups. A row past the
    // end gives no child and thus an invalid index.
    ObjInfoTreeModelNode* node = getNode(parent);
    ObjInfoTreeModelNode* child = node != nullptr ? node->childNode(row) : nullptr;
    return child != nullptr ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ObjInfoTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid()) {
        return {};
    }
    ObjInfoTreeModelNode* node = getNode(child);
    ObjInfoTreeModelNode* parentNode = node->parentNode();
    // The groups hang on the hidden root, which has no index of its own, so they report no parent.
    if (parentNode == nullptr || parentNode == m_root) {
        return {};
    }
    // The row is the parent's place among its own siblings, not the child's: for the fifth feature
    // it is 1, the place of the Object group.
    return createIndex(parentNode->pos(), 0, parentNode);
}

int ObjInfoTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0) {
        return 0;
    }
    ObjInfoTreeModelNode* node = getNode(parent);
    return node != nullptr ? node->count() : 0;
}

int ObjInfoTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ObjInfoTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const ObjInfoTreeModelNode* node = getNode(index);
    switch (role) {
    case NameRole:
        return node->name();
    case AliasRole:
        return node->alias();
    case InfoRole:
        // Built anew on each request, so it follows the units the table uses at that moment.
        return infoText(node);
    case HighlightRole:
        return node->highlighted();
    default:
        return {};
    }
}

Qt::ItemFlags ObjInfoTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? QAbstractItemModel::flags(index) : Qt::NoItemFlags;
}

QHash<int, QByteArray> ObjInfoTreeModel::roleNames() const
{
    return m_roles;
}

void ObjInfoTreeModel::setRoles(const QVariantList& roles)
{
    for (const QVariant& role : roles) {
        m_roles.insert(g_nextInspectorRole++, role.toByteArray());
    }
}

QVariantList ObjInfoTreeModel::roles() const
{
    QVariantList names;
    // The names come in hash order, which need not be the order of the role numbers.
    for (const QByteArray& name : m_roles) {
        names.append(QString::fromUtf8(name));
    }
    return names;
}

QString ObjInfoTreeModel::cellText(const IChartCell& cell) const
{
    // A value the cell does not deliver still appears in the line as its fallback: 0 for the
    // numbers, No for the official status, N/D for the permit.
    const int edition = inspectedCellValue<int>(cell, 6, 0, "failed to get edition number");
    const int update = inspectedCellValue<int>(cell, 7, 0, "failed to get update number");
    const uint scale = inspectedCellValue<uint>(cell, 33, 0u, "failed to get compilation scale");
    const bool official = inspectedCellValue<bool>(cell, 55, false, "failed to get oficial status");
    const qulonglong permitMs = inspectedCellValue<qulonglong>(cell, 60, 0ull, "failed to get permit expired date");
    const QString permit =
        permitMs != 0
            ? QDateTime::fromSecsSinceEpoch(static_cast<qint64>(permitMs / 1000)).toString(QStringLiteral("dd.MM.yyyy"))
            : tr("N/D");
    return tr("Edition number") + ": " + QString::number(edition) + " | " + tr("Update number") + ": " +
           QString::number(update) + " | " + tr("Compilation scale") + ": " + QString::number(scale) + " | " +
           tr("Official") + ": " + (official ? tr("Yes") : tr("No")) + " | " + tr("Permit expired date") + ": " +
           permit;
}

QString ObjInfoTreeModel::infoText(const ObjInfoTreeModelNode* node) const
{
    if (node == nullptr) {
        return {};
    }
    if (const auto cell = node->cell()) {
        return cellText(*cell);
    }
    // Null for the group headings, which therefore have an empty description.
    const std::vector<ObjectInspectorFeatureAttribute>* attributes = node->attributes();
    if (attributes == nullptr) {
        return {};
    }
    QString text;
    // Only a guess of 40 characters per attribute to save reallocations; longer text still fits.
    text.reserve(static_cast<int>(attributes->size()) * 40);
    for (const ObjectInspectorFeatureAttribute& attribute : *attributes) {
        QString value;
        QString unit;
        // Without a table the values stay empty and the line lists bare attribute names.
        if (m_table != nullptr) {
            m_table->defineAndTranslateUnits(attribute, value, unit);
        }
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        // Only numbers with a decimal point are rounded: "12.345" becomes "12.3", while "7" stays
        // "7". This test comes first, so a decimal number is kept even for kind 6; other values of
        // that kind are left out.
        if (isNumber && value.contains(QLatin1Char('.'))) {
            value = QString::number(number, 'f', 1);
        } else if (attribute.presentationKind == 6) {
            value.clear();
        }
        // The value is cut to 20 characters, and line breaks become spaces so that the description
        // stays on one line.
        text += inspectorWide(attribute.name) + ": " + value.left(20).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // A unit without a value would say nothing, so it goes with the value.
        if (!value.isEmpty()) {
            text += unit;
        }
        text += " | ";
    }
    return text;
}

void ObjInfoTreeModel::setObjectInfo(const ObjectInspectorInfo& info)
{
    // Must run before the old nodes go, since only they know which frames and marks are on the
    // chart.
    clearHighlight();
    // The copy is taken before the signal, so the handlers of openObjectInfo run before anything
    // of the old pick is released.
    auto copy = std::make_unique<ObjectInspectorInfo>(info);
    emit openObjectInfo();

    beginResetModel();
    // Nothing may point into the pick that is about to go.
    if (m_table != nullptr) {
        m_table->setAtt(nullptr);
    }
    m_chartGroup->clear();
    m_objectGroup->clear();
    // Frees the previous pick. The table and both groups have let go of it above, so no address
    // into it is left.
    m_info = std::move(copy);

    setCoordinates(ecsUtils::latToStr(m_info->position.latitude()) + " " +
                   ecsUtils::lonToStr(m_info->position.longitude()));
    for (const auto& cell : m_info->cells) {
        m_chartGroup->insertNode(new ObjInfoTreeModelNode(cell, this), -1);
    }
    auto sortValue = [](const ObjectInspectorFeature& feature) {
        return feature.object ? feature.object->getSortValue() : 0;
    };
    // Sorting moves the features, so it has to be done before the loop below stores their
    // addresses. Features without an object sort as 0, and the order among equal values is not
    // fixed.
    std::sort(m_info->features.begin(), m_info->features.end(),
              [&](const ObjectInspectorFeature& a, const ObjectInspectorFeature& b) {
                  return sortValue(a) < sortValue(b);
              });
    for (const ObjectInspectorFeature& feature : m_info->features) {
        // The node keeps the address of the element in m_info, so the loop variable must stay a
        // reference; a copy would be gone after the pass. The same holds for the slaves below.
        auto* featureNode =
            new ObjInfoTreeModelNode(inspectorWide(feature.name), inspectorWide(feature.alias), &feature, this);
        for (const auto& [group, slaves] : feature.slaves) {
            // A heading with the slave count, for example "X (3)" for three slaves in group X. It
            // has neither feature nor cell, so it opens no details.
            auto* groupNode = new ObjInfoTreeModelNode(
                inspectorWide(group) + " (" + QString::number(slaves.size()) + ")", QString(), nullptr, this);
            for (const ObjectInspectorFeature& slave : slaves) {
                groupNode->insertNode(
                    new ObjInfoTreeModelNode(inspectorWide(slave.name), inspectorWide(slave.alias), &slave, this), -1);
            }
            featureNode->insertNode(groupNode, -1);
        }
        m_objectGroup->insertNode(featureNode, -1);
    }
    endResetModel();
    // Details shown for the old pick no longer apply, so the view goes back to the tree.
    setWidgetMode(0);
}

void ObjInfoTreeModel::extendedInfoClicked(const QModelIndex& index)
{
    if (m_table == nullptr || !index.isValid()) {
        return;
    }
    ObjInfoTreeModelNode* node = getNode(index);
    if (node->feature() != nullptr) {
        // A feature without attributes leaves the page and the mode as they are.
        if (node->attributes()->empty()) {
            return;
        }
        m_table->setAtt(node->attributes());
    } else if (node->cell()) {
        m_table->setCell(node->cell());
    } else {
        return;
    }
    // The table is filled before the name and the mode change, so a view that reacts to the mode
    // signal finds the new details in place.
    setExtendedInfoObjectName(node->name());
    setWidgetMode(1);
}

bool ObjInfoTreeModel::changeObjectHighlight(const QModelIndex& index)
{
    ISDKScene* sdkScene = MainScene::sdkScene();
    if (sdkScene == nullptr) {
        return false;
    }
    // At most one feature is marked at a time; cell frames go on and off one by one.
    if (index.isValid() && getNode(index)->parentNode() != m_chartGroup) {
        // Has to come before the new mark is set: the scene clears its highlight without being
        // told which object, so clearing later would take the new mark away too.
        setNodeHighlightOff(m_objectGroup);
    }
    if (!index.isValid()) {
        return false;
    }
    ObjInfoTreeModelNode* node = getNode(index);
    node->setHighlighted(!node->highlighted());
    // Asks the node again, because it keeps its old state when the layer refuses. The chart
    // centres on the picked point, not on the object itself.
    if (node->highlighted() && m_info != nullptr) {
        sdkScene->setSceneCenter(m_info->position);
    }
    emit dataChanged(index, index);
    return node->highlighted();
}

void ObjInfoTreeModel::setNodeHighlightOff(ObjInfoTreeModelNode* node)
{
    if (node == nullptr) {
        return;
    }
    // Runs for the whole subtree, marked or not. Headings and the root ignore the call.
    node->setHighlighted(false);
    if (node != m_root) {
        const QModelIndex index = getIndexByNode(node);
        emit dataChanged(index, index);
    }
    for (int i = 0; i < node->count(); ++i) {
        setNodeHighlightOff(node->childNode(i));
    }
}

void ObjInfoTreeModel::clearHighlight()
{
    setNodeHighlightOff(m_root);
}

void ObjInfoTreeModel::initialize(ObjInfoTableModel* table)
{
    // Stored before the settings are looked up, so the tree can use the table even when they are
    // missing.
    m_table = table;
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return;
    }
    settings::EcsSettings* ecs = root->ecsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "ecs settings is nullptr";
        return;
    }
    // Each call adds another connection, so one call per model is enough. The connection ends with
    // either object, and m_table is checked at each change because the table may be gone by then.
    connect(ecs, &settings::EcsSettings::settingChanged, this,
            [this](settings::EcsSettings::E_EcsSettings key, const QVariant& value) {
                if (key == settings::EcsSettings::SYSTEM_USING_CODE && m_table != nullptr) {
                    m_table->setCurrentCode(value.toString());
                }
            });
    // The signal reports later changes only, so the current code is handed over once here.
    if (m_table != nullptr) {
        m_table->setCurrentCode(ecs->getSetting(settings::EcsSettings::SYSTEM_USING_CODE).toString());
    }
}

ObjInfoTreeModelNode* ObjInfoTreeModel::getNode(const QModelIndex& index) const
{
    if (index.isValid() && index.internalPointer() != nullptr) {
        return static_cast<ObjInfoTreeModelNode*>(index.internalPointer());
    }
    return m_root;
}

ObjInfoTreeModelNode* ObjInfoTreeModel::getNodeByIndex(const QModelIndex& index) const
{
    return index.isValid() ? getNode(index) : nullptr;
}

// Climbs to the root noting each position, then walks down again through index(). The second slave
// in the first group of the third feature gives 1, 2, 0, 1.
QModelIndex ObjInfoTreeModel::getIndexByNode(ObjInfoTreeModelNode* node) const
{
    if (node == nullptr || node == m_root) {
        return {};
    }
    QList<int> positions;
    ObjInfoTreeModelNode* at = node;
    while (at != nullptr && at != m_root) {
        const int pos = at->pos();
        if (pos < 0) {
            return {};
        }
        positions.prepend(pos);
        at = at->parentNode();
    }
    // The climb ended without meeting the root, so the node is not part of this tree.
    if (at != m_root) {
        return {};
    }
    QModelIndex index;
    for (int pos : positions) {
        index = this->index(pos, 0, index);
    }
    return index;
}

bool ObjInfoTreeModel::rootIsParent(const QModelIndex& index) const
{
    return index.isValid() && getNode(index)->parentNode() == m_root;
}

QModelIndex ObjInfoTreeModel::getMapNodeIndex() const
{
    return getIndexByNode(m_chartGroup);
}

QModelIndex ObjInfoTreeModel::getObjectsNodeIndex() const
{
    return getIndexByNode(m_objectGroup);
}

bool ObjInfoTreeModel::insertNode(ObjInfoTreeModelNode* node, const QModelIndex& parent, int pos)
{
    ObjInfoTreeModelNode* parentNode = getNode(parent);
    // A position from 0 up must name an existing row, and the new node goes in front of it; a
    // negative one appends. With two top nodes, 1 inserts between them and -1 adds row 2.
    if (node == nullptr || pos >= parentNode->count()) {
        return false;
    }
    // Views must be told the real row before the change, so -1 is turned into the count first.
    const int row = pos < 0 ? parentNode->count() : pos;
    beginInsertRows(parent, row, row);
    parentNode->insertNode(node, pos);
    endInsertRows();
    return true;
}

bool ObjInfoTreeModel::insertNode(ObjInfoTreeModelNode* node, const QModelIndex& parent)
{
    return insertNode(node, parent, -1);
}

bool ObjInfoTreeModel::insertNode(ObjInfoTreeModelNode* node)
{
    return insertNode(node, QModelIndex(), -1);
}

bool ObjInfoTreeModel::removeNode(const QModelIndex& parent, int pos)
{
    ObjInfoTreeModelNode* parentNode = getNode(parent);
    if (pos < 0 || pos >= parentNode->count()) {
        return false;
    }
    beginRemoveRows(parent, pos, pos);
    // Deletes the node with its whole subtree, so pointers to any of these nodes are dead
    // afterwards.
    parentNode->removeNode(pos);
    endRemoveRows();
    return true;
}

bool ObjInfoTreeModel::removeNode(const QModelIndex& parent)
{
    return removeNode(parent, -1);
}

bool ObjInfoTreeModel::removeNode()
{
    return removeNode(QModelIndex(), -1);
}

void ObjInfoTreeModel::setCoordinates(const QString& coordinates)
{
    // An unchanged value sends no signal, which keeps two-way bindings from going round in
    // circles.
    if (coordinates != m_coordinates) {
        m_coordinates = coordinates;
        emit coordinatesChanged();
    }
}

void ObjInfoTreeModel::setWidgetMode(int mode)
{
    if (mode != m_widgetMode) {
        m_widgetMode = mode;
        emit widgetModeChanged();
    }
}

void ObjInfoTreeModel::setExtendedInfoObjectName(const QString& name)
{
    if (name != m_extendedInfoObjectName) {
        m_extendedInfoObjectName = name;
        emit extendedInfoObjectNameChanged();
    }
}

} // namespace velmora::ecs::gui
