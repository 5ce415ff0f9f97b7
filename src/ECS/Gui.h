#pragma once

#include <QPointer>

#include "GUI/GuiBase.h"

class QQmlApplicationEngine;
class QQmlComponent;

namespace velmora::ecs::gui {

class ObservationModel;

// The edition's GUI root: the common root plus the models only this edition has, the
// service-privileges countdown timer, and the main window "qrc:/Tarne/MainWindow.qml",
// which it loads and shows full screen. QML sees this object as "Gui".
class Gui : public GuiBase {
    Q_OBJECT
public:
    explicit Gui(QObject* parent = nullptr);
    ~Gui() override;

    bool initialize(QQmlApplicationEngine* engine) override;
    // Not a slot of its own: the root's postInitialize slot reaches it through the override.
    void postInitialize() override;
    bool initializeWindow(QQmlApplicationEngine* engine) override;
    void startCompilingWindow(QQmlApplicationEngine* engine) override;

    static const char* const kMainWindowUrl;

    // Makes this class the GUI root that App creates; called before App starts.
    static void registerAsGuiRoot();

    ObservationModel* m_observationModel = nullptr;

private:
    // The main window compiled ahead of its load; it holds the compiled types until then. A
    // child of the engine, whose type cache it uses: it goes with the engine at the latest.
    QPointer<QQmlComponent> m_windowCompilation;
};

} // namespace velmora::ecs::gui
