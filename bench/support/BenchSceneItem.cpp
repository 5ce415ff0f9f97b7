#include "BenchSceneItem.h"

BenchSceneItem::BenchSceneItem(ISDKScene* scene)
    : m_scene(scene)
{
    setObjectName("main");
}
