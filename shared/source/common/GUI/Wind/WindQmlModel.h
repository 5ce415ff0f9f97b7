#pragma once

#include <QObject>
#include <QSet>
#include <QVariantList>

namespace velmora::ecs::gui {

// The wind as the wind page and the navigation panel show it: speed in knots, direction, the
// Beaufort force and which wind it is, the types on offer and the direction of north relative
// to the ship's head. The controller fills it; GUI thread.
class WindQmlModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(double nordAngle READ nordAngle WRITE setNordAngle NOTIFY nordAngleChanged)
    Q_PROPERTY(bool windAvailable READ windAvailable WRITE setWindAvailable NOTIFY windAvailableChanged)

public:
    enum WindTypes { WIND_TRUE = 0, WIND_MAGNETIC = 1, WIND_RELATIVE = 2, WIND_THEORETICAL = 3, WIND_UNKNOWN = 4 };
    Q_ENUM(WindTypes)

    static constexpr double kNoAngle = 361.0;
    static constexpr double kNoSpeed = 9999.0;

    struct WindInfo {
        double speed = kNoSpeed; // knots
        double angle = kNoAngle; // degrees
        WindTypes type = WIND_UNKNOWN;
    };

    explicit WindQmlModel(QObject* parent = nullptr);

    static void registerQml();

    double nordAngle() const { return m_nordAngle; }
    bool windAvailable() const { return m_windAvailable; }
    const WindInfo& shownWind() const { return m_wind; }
    QSet<WindTypes> availableWindTypes() const { return m_availableTypes; }

    Q_INVOKABLE bool isWindTypeAvailable(WindTypes type) const;
    // Empty while no wind is shown; otherwise speed, angle, the angle to draw relative to the
    // ship's head, the Beaufort force and the type.
    Q_INVOKABLE QVariantList windInfo() const;

    void setWindInfo(const WindInfo& info);
    void setAvailableWindTypes(const QSet<WindTypes>& types);
    static int getBeaufortScale(double knots);

public slots:
    void setNordAngle(double nordAngle);
    void setWindAvailable(bool available);

signals:
    void windInfoChanged();
    // The page's choice of the type to show.
    void displayWindTypeChanged(velmora::ecs::gui::WindQmlModel::WindTypes type);
    void availableWindTypesChanged();
    void windAvailableChanged();
    void nordAngleChanged();

private:
    WindInfo m_wind;
    bool m_windAvailable = false;
    double m_nordAngle = kNoAngle;
    QSet<WindTypes> m_availableTypes;
};

} // namespace velmora::ecs::gui
