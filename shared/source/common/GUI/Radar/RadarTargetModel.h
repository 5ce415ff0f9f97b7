#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace velmora::ecs::gui {

// The selected radar-tracked (ARPA) target's values for the ARPA page, read from the chart
// engine's target at each call; the model keeps no state of its own. GUI thread only.
class RadarTargetModel : public QObject {
    Q_OBJECT
public:
    explicit RadarTargetModel(QObject* parent = nullptr);

    void initialize() {}

    Q_INVOKABLE QVariantMap getSelectedTargetData() const;
    // The time to CPA, in minutes, as the page shows it.
    static QString tcpaText(const QVariant& minutes);

public slots:
    void openTargetDetailedInfoPage();
};

} // namespace velmora::ecs::gui
