#pragma once

#include <QObject>
#include <QVector>

class QQmlContext;

namespace velmora::ecs {

class IAppMode;

// Holds the application mode (chart or radar), switches between the mode objects on request,
// remembers the mode in APPLICATION_MODE so that the console starts again in it, and tells QML
// and the components about every switch. GUI thread only.
class AppModeManager : public QObject {
    Q_OBJECT
public:
    enum AppModeEnum { ECS = 0, Radar = 1 };
    Q_ENUM(AppModeEnum)

    explicit AppModeManager(QObject* parent = nullptr);

    // Publishes the manager as "AppModeManager" and creates the radar mode object.
    bool initialize(QQmlContext* rootContext);

    Q_INVOKABLE bool activateMode(velmora::ecs::AppModeManager::AppModeEnum mode);
    Q_INVOKABLE velmora::ecs::AppModeManager::AppModeEnum mode() const { return m_mode; }
    // The first mode object of that mode; null when there is none (always for ECS).
    IAppMode* getManager(AppModeEnum mode) const;

    // Test seam: appends a mode object; the manager does not own it.
    void addMode(IAppMode* mode) { m_modes.append(mode); }

signals:
    void appModeChanged(velmora::ecs::AppModeManager::AppModeEnum mode);

private:
    bool applyChartMode();
    bool enterMode(AppModeEnum mode);

    AppModeEnum m_mode = ECS;
    QVector<IAppMode*> m_modes;
};

} // namespace velmora::ecs
