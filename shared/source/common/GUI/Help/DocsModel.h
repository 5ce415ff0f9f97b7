#pragma once

#include <QObject>
#include <QStringList>

namespace velmora::ecs::gui {

// The complete user manuals under the help directory, as "name;absolute path of index.html".
// GUI thread only; the list is read anew on every call.
class DocsModel : public QObject {
    Q_OBJECT

public:
    explicit DocsModel(QObject* parent = nullptr);

    Q_INVOKABLE QStringList getManuals() const;
};

} // namespace velmora::ecs::gui
