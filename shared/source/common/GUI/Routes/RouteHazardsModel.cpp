/*
 * Turns the result of a waypoint check into a flat list of text rows and centres the map on a
 * chosen one. Each new result replaces all rows inside a model reset: first the chart objects that
 * have a description, then one line for each fault flag that is set. Chart object rows keep the
 * points that could be read, which coordRole reports and centerMapToHazard uses.
 */
#include "GUI/Routes/RouteHazardsModel.h"

#include "GUI/GuiBase.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IChartObject.h"
#include "sdk/IDictionaries.h"
#include "sdk/ISDKScene.h"
#include "sdk/ISdkManager.h"

namespace velmora::ecs::gui {

RouteHazardsModel::RouteHazardsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

RouteHazardsModel::~RouteHazardsModel() = default;

// A valid parent is a row of this table, and rows have no children, so the answer is 0 as Qt
// expects of a table.
int RouteHazardsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int RouteHazardsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

QVariant RouteHazardsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= m_rows.size()) {
        return {};
    }
    const RouteHazardRow& row = m_rows[static_cast<size_t>(index.row())];
    switch (role) {
    case nameRole: return row.text;
    // Tells the view whether centerMapToHazard has a point to go to for this row.
    case coordRole: return !row.positions.empty();
    default: return {};
    }
}

QHash<int, QByteArray> RouteHazardsModel::roleNames() const
{
    return {{nameRole, "nameRole"}, {coordRole, "coordRole"}};
}

void RouteHazardsModel::setWaypointCheckResults(std::shared_ptr<WaypointCheckResult> result)
{
    // The reset ends on every path, so that views show the table as it is now.
    beginResetModel();
    m_rows.clear();
    if (result) {
        appendHazards(*result);
    }
    endResetModel();
}

// The descriptions come from the S-57 dictionary, reached through the SDK manager. If a link of
// that chain is null, the method logs it and returns before adding a row.
void RouteHazardsModel::appendHazards(const WaypointCheckResult& result)
{
    const std::shared_ptr<ISdkManager> sdk = App::GetInstance()->getSDKManager();
    if (!sdk) {
        ECS_LOG(ERROR) << "sdk is nullptr";
        return;
    }
    const std::shared_ptr<IDictionaries> dictionaries = sdk->getDictionaries();
    if (!dictionaries) {
        ECS_LOG(ERROR) << "dictionaries is nullptr";
        return;
    }
    const std::shared_ptr<IS57Dictionary> s57 = dictionaries->getS57Dictionary();
    if (!s57) {
        ECS_LOG(ERROR) << "s57 dictionary is nullptr";
        return;
    }
    for (const std::shared_ptr<IChartObject>& object : result.hazards) {
        if (!object) {
            continue;
        }
        const std::wstring description = s57->getObjectDescription(object);
        // An object without a description would show as a blank line, so it gets no row.
        if (description.empty()) {
            continue;
        }
        RouteHazardRow row;
        row.text = QString::fromStdWString(description);
        if (!object->getCoordinates(row.positions)) {
            // Points left over from a failed read are dropped, so the row counts as one without a
            // position.
            row.positions.clear();
        }
        m_rows.push_back(std::move(row));
    }
    if (result.incorrectGeometry) {
        // The fault rows carry no points, so coordRole is false for them and centring on them does
        // nothing.
        m_rows.push_back({tr("Incorrect geometry"), {}});
    }
    if (result.beyond85) {
        m_rows.push_back({tr("The route passes beyond 85° latitude"), {}});
    }
    if (result.xtdGreaterThanMinDistance) {
        m_rows.push_back({tr("XTD is greater than minimum distance to hazards"), {}});
    }
}

void RouteHazardsModel::centerMapToHazard(int index)
{
    // The index is a row number from the view; the check also covers an empty table.
    if (index < 0 || static_cast<size_t>(index) >= m_rows.size()) {
        return;
    }
    GuiBase* gui = App::GetInstance()->GetGui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    ISDKScene* scene = gui->mainSdkScene();
    if (scene == nullptr) {
        return;
    }
    const RouteHazardRow& row = m_rows[static_cast<size_t>(index)];
    // An object with several points is centred on the first of them, not on their middle.
    if (!row.positions.empty()) {
        scene->setSceneCenter(row.positions.front());
    }
}

} // namespace velmora::ecs::gui
