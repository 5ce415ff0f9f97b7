#pragma once

#include <QMap>
#include <QString>

#include <memory>

#include "Settings/ChartSceneAccess.h"
#include "scene/SdkScene.h"
#include "sdk/IScene.h"

namespace ecs_test {

// A scene item without OpenGL around a stand-in engine scene.
class FakeSceneItem : public IScene {
public:
    explicit FakeSceneItem(std::shared_ptr<platform::SdkScene> scene) : m_scene(std::move(scene)) {}
    void setOpenGLContext(QOpenGLContext*) override {}
    ISDKScene* getSDKScene() override { return m_scene.get(); }
    void beforeRendering() override {}
    void afterRendering() override {}
    void setMouseEventHandler(std::function<void(IScene*, QMouseEvent*)>) override {}
    void setWheelEventHandler(std::function<void(IScene*, QWheelEvent*)>) override {}
    void setTouchEventHandler(std::function<void(IScene*, QTouchEvent*)>) override {}
    void setHoverEventHandler(std::function<void(IScene*, QHoverEvent*)>) override {}

private:
    std::shared_ptr<platform::SdkScene> m_scene;
};

// The chart settings' way to the scenes, in a test: named scene items, a GUI root that may be
// absent and the permanent messages it was given.
class FakeChartSceneAccess : public velmora::ecs::settings::ChartSceneAccess {
public:
    bool gui = true;
    QMap<QString, QString> messages;

    void addScene(const QString& name, std::shared_ptr<platform::SdkScene> scene)
    {
        m_items[name] = std::make_shared<FakeSceneItem>(std::move(scene));
    }
    void removeScene(const QString& name) { m_items.remove(name); }

    bool hasGui() const override { return gui; }
    IScene* sceneItem(const QString& name) const override
    {
        return gui && m_items.contains(name) ? m_items.value(name).get() : nullptr;
    }
    ISDKScene* sdkScene(const QString& name) const override
    {
        IScene* item = sceneItem(name);
        return item != nullptr ? item->getSDKScene() : nullptr;
    }
    void addPermanentMessage(const QString& key, const QString& text) override { messages[key] = text; }
    void removePermanentMessage(const QString& key) override { messages.remove(key); }

private:
    QMap<QString, std::shared_ptr<FakeSceneItem>> m_items;
};

} // namespace ecs_test
