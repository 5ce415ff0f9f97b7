#include "PropertyWatch.h"

#include <QMetaMethod>
#include <QMetaProperty>

#include <utility>

namespace bench_support {

PropertyWatch::PropertyWatch(QObject* object, const char* property, std::function<void()> changed)
    : QObject(object), m_changed(std::move(changed))
{
    if (object == nullptr) {
        return;
    }
    const int index = object->metaObject()->indexOfProperty(property);
    if (index < 0) {
        return;
    }
    const QMetaMethod signal = object->metaObject()->property(index).notifySignal();
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("notified()"));
    m_watching = signal.isValid() && static_cast<bool>(connect(object, signal, this, slot));
}

void PropertyWatch::notified()
{
    if (m_changed) {
        m_changed();
    }
}

} // namespace bench_support
