#include "GUI/Routes/RoutesEditModel.h"

namespace velmora::ecs::gui {

RoutesEditModel::RoutesEditModel(QObject* parent)
    : QObject(parent)
{
}

RoutesEditModel::~RoutesEditModel() = default;

} // namespace velmora::ecs::gui
