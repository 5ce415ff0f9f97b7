#include "HarbourMainScene.h"

#include <QGeoCoordinate>
#include <QPointF>
#include <QSizeF>

namespace {
constexpr int kCustomLayers = 18;
}

HarbourMainScene::HarbourMainScene(double scale)
    : scene(platform::SdkScene::create(wrapper.engine()))
{
    configure(*scene, scale);
    item = std::make_unique<BenchSceneItem>(scene.get());
}

void HarbourMainScene::configure(platform::SdkScene& scene, double scale)
{
    scene.setName("main");
    scene.setItemGeometry(QSizeF(1920, 1080), QPointF());
    scene.setScale(scale);
    scene.setSceneCenter(QGeoCoordinate(59.885, 10.70));
    for (int id = 0; id < kCustomLayers; ++id) {
        scene.createCustomLayer(id);
    }
}
