#pragma once

#include <QObject>

#include "sdk/IScene.h"

// The scene item as the chart states see it, over one engine scene and without a window: the
// benchmarks hand it to the states' event handlers.
class BenchSceneItem : public QObject, public IScene {
public:
    explicit BenchSceneItem(ISDKScene* scene);

    void setOpenGLContext(QOpenGLContext*) override {}
    ISDKScene* getSDKScene() override { return m_scene; }
    void beforeRendering() override {}
    void afterRendering() override {}
    void setMouseEventHandler(std::function<void(IScene*, QMouseEvent*)>) override {}
    void setWheelEventHandler(std::function<void(IScene*, QWheelEvent*)>) override {}
    void setTouchEventHandler(std::function<void(IScene*, QTouchEvent*)>) override {}
    void setHoverEventHandler(std::function<void(IScene*, QHoverEvent*)>) override {}

private:
    ISDKScene* m_scene;
};
