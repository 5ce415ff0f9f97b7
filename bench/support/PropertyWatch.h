#pragma once

#include <QObject>

#include <functional>

namespace bench_support {

// Calls `changed` on the watched object's thread each time the named property notifies a
// change, for properties of classes the benchmarks cannot name (QML's own items).
class PropertyWatch : public QObject {
    Q_OBJECT

public:
    // False from isWatching() when the object has no such notifying property.
    PropertyWatch(QObject* object, const char* property, std::function<void()> changed);
    bool isWatching() const { return m_watching; }

private slots:
    void notified();

private:
    std::function<void()> m_changed;
    bool m_watching = false;
};

} // namespace bench_support
