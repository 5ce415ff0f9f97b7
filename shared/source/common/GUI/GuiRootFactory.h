#pragma once

#include <functional>

// Its users drive the root they get, so the root's class comes with it.
#include "GUI/GuiBase.h"

class QObject;

namespace velmora::ecs::gui {

// Makes the edition's GUI root. The edition registers its maker before App starts, so that the
// shared code never names the edition's class.
class GuiRootFactory {
public:
    using Maker = std::function<GuiBase*(QObject* parent)>;
    static void setMaker(Maker maker);
    // The edition's GUI root as a child of `parent`; null when no maker is registered or the
    // creation failed.
    static GuiBase* create(QObject* parent);
};

} // namespace velmora::ecs::gui
