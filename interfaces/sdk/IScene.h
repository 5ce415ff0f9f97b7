#pragma once

#include <QObject>

#include <functional>

class QOpenGLContext;
class QMouseEvent;
class QWheelEvent;
class QTouchEvent;
class QHoverEvent;
class ISDKScene;

// The chart engine's scene item (QML type SceneFBO of module "SDKQMLGL" 1.0).
class IScene {
public:
    virtual ~IScene() = default;
    // GUI thread, when the window's OpenGL context has been created.
    virtual void setOpenGLContext(QOpenGLContext* context) = 0;
    // Null when the item has no engine scene; stable once the context exists.
    virtual ISDKScene* getSDKScene() = 0;
    // Render thread, once per frame of the window.
    virtual void beforeRendering() = 0;
    virtual void afterRendering() = 0;
    // Each handler is called on the GUI thread for every event of its kind, for the item's life.
    virtual void setMouseEventHandler(std::function<void(IScene*, QMouseEvent*)> handler) = 0;
    virtual void setWheelEventHandler(std::function<void(IScene*, QWheelEvent*)> handler) = 0;
    virtual void setTouchEventHandler(std::function<void(IScene*, QTouchEvent*)> handler) = 0;
    virtual void setHoverEventHandler(std::function<void(IScene*, QHoverEvent*)> handler) = 0;
};

#define IScene_iid "velmora.sdk.IScene/1.0"
Q_DECLARE_INTERFACE(IScene, IScene_iid)
