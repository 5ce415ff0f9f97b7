#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace platform {

// What the host offers a --drive QML file, as its context property "host": the window's
// picture written to a file, as --screenshot writes it.
class DriverTools : public QObject {
    Q_OBJECT

public:
    using Screenshot = std::function<bool(const QString& path)>;
    DriverTools(Screenshot screenshot, QObject* parent);

    Q_INVOKABLE bool screenshot(const QString& path) const;

private:
    const Screenshot m_screenshot;
};

} // namespace platform
