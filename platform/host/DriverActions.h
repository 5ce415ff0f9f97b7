#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

class QQuickWindow;

namespace platform {

// What a --drive script may do beyond QML itself, as a navigator at the console would: find an
// item it sees, press a key where the focus is, and keep a picture of the window at a chosen
// moment. Published to the
// script as "HostDriver".
class DriverActions : public QObject {
    Q_OBJECT
public:
    explicit DriverActions(QQuickWindow* window, QObject* parent = nullptr);

    // A press and release of `key` (a Qt.Key_ value) sent to the window, which hands it to the
    // item with the active focus.
    Q_INVOKABLE void keyClick(int key);
    // The first item of the window's visual tree with this object name, or null.
    Q_INVOKABLE QObject* item(const QString& objectName) const;
    // Whether a file exists: how a script waits for a step taken outside the console (a stick
    // pulled out).
    Q_INVOKABLE bool fileExists(const QString& path) const;
    // The centre of the chart engine's main scene as [latitude, longitude]; empty without one.
    Q_INVOKABLE QVariantList mainSceneCentre() const;
    using CentreSource = std::function<QVariantList()>;
    void setMainSceneCentreSource(CentreSource source) { m_centre = std::move(source); }
    // The window as it shows now, saved as a PNG; false when it could not be written.
    Q_INVOKABLE bool screenshot(const QString& path);

private:
    QQuickWindow* m_window;
    CentreSource m_centre;
};

} // namespace platform
