#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include "navtex/INavtex.h"

namespace velmora::ecs::gui {

// The NAVTEX message being read, as QML sees it. Filled by the NAVTEX module before QML is
// given it; its time shows in UTC, as the message list's column says.
class QmlNavtexMessage : public QObject, public velmora::NavtexMessage {
    Q_OBJECT
    Q_PROPERTY(QString messageCode READ messageCode CONSTANT)
    Q_PROPERTY(int messageFrequency READ messageFrequency CONSTANT)
    Q_PROPERTY(QString messageDateTime READ messageDateTime CONSTANT)
    Q_PROPERTY(bool messageValid READ messageValid WRITE setMessageValid)
    Q_PROPERTY(QString messageBody READ messageBody CONSTANT)

public:
    explicit QmlNavtexMessage(QObject* parent = nullptr);

    QString messageCode() const;
    int messageFrequency() const { return frequency; }
    // "hh:mm dd/MM/yyyy", UTC.
    QString messageDateTime() const;
    bool messageValid() const { return valid; }
    void setMessageValid(bool value) { valid = value; }
    QString messageBody() const;

    Q_INVOKABLE QVariantList parsedCoordinates() const;
};

} // namespace velmora::ecs::gui
