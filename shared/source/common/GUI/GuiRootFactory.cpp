#include "GUI/GuiRootFactory.h"

#include <mutex>

namespace velmora::ecs::gui {

namespace {

std::mutex& makerMutex()
{
    static std::mutex mutex;
    return mutex;
}

GuiRootFactory::Maker& registeredMaker()
{
    static GuiRootFactory::Maker maker;
    return maker;
}

} // namespace

void GuiRootFactory::setMaker(Maker maker)
{
    std::lock_guard<std::mutex> lock(makerMutex());
    registeredMaker() = std::move(maker);
}

GuiBase* GuiRootFactory::create(QObject* parent)
{
    Maker maker;
    {
        std::lock_guard<std::mutex> lock(makerMutex());
        maker = registeredMaker();
    }
    return maker ? maker(parent) : nullptr;
}

} // namespace velmora::ecs::gui
