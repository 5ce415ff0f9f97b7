#pragma once

#include <QAbstractTableModel>
#include <QGeoCoordinate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Clients/IObservationClient.h"
#include "sdk/ObservationRecords.h"

class IChartCell;
class IChartObject;
class IObservationLayer;
class QTimer;

namespace velmora::ecs::gui {

// Position fixing by lines of position: the navigator picks charted objects, enters the
// bearings or distances measured to them and the time of each sighting, the chart engine
// intersects the lines, and the fix is drawn, may be taken as the origin of dead reckoning
// and is written to the logbook. The table rows are the lines. GUI thread only.
class ObservationModel : public QAbstractTableModel, public IObservationClient {
    Q_OBJECT
    Q_PROPERTY(int calculationType READ calculationType WRITE setCalculationType NOTIFY calculationTypeChanged)
    Q_PROPERTY(bool isObjectSelectingMode READ isObjectSelectingMode WRITE setIsObjectSelectingMode NOTIFY
                   isObjectSelectingModeChanged)
    Q_PROPERTY(bool isCalculated READ isCalculated WRITE setIsCalculated NOTIFY isCalculatedChanged)

public:
    enum Roles { NameRole = Qt::UserRole + 1, LatRole, LonRole, SensorRole, BearingRole, DistRole, TimeRole };
    static constexpr int kLopChartState = 12;
    static constexpr int kPurgeIntervalMs = 60000;
    using Clock = std::function<qint64()>; // ms since the epoch, UTC

    struct LopSensorData {
        double posX = 0.0;
        double posY = 0.0;
        bool isRadar = false;
        QString name;
        QString id;
    };
    struct MapObject {
        QString name;
        QGeoCoordinate coordinate;
        std::shared_ptr<IChartCell> cell;
    };

    explicit ObservationModel(QObject* parent = nullptr);
    ~ObservationModel() override;

    bool initialize();
    void setClock(Clock clock);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    Q_INVOKABLE bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    int calculationType() const { return m_calculationType; }
    bool isObjectSelectingMode() const { return m_isObjectSelectingMode; }
    bool isCalculated() const { return m_isCalculated; }

    // IObservationClient: the LOP chart state's click.
    void setObjectInfo(const QGeoCoordinate& coords, const std::vector<std::shared_ptr<IChartObject>>& objects) override;

    const std::vector<LopPoint>& lines() const { return m_lines; }
    const std::vector<LopSensorData>& devices() const { return m_devices; }

public slots:
    void setCalculationType(int calculationType);
    void setIsObjectSelectingMode(bool isObjectSelectingMode);
    void setIsCalculated(bool isCalculated);
    QStringList getAvalDevices() const;
    QStringList getObjectsUnderCursor() const;
    void chooseObjectUnderCursor(int index);
    void removeLop(int row);
    void centerMapOnLop(int row);
    int calculate();
    QString getCalculatedCoords() const;
    QVector<double> getCorrection() const;
    bool apply();
    bool saveToLogbook(bool isApplied);
    bool reset();
    void rereadAvaliableDevices();
    void purgeOldFixes();

signals:
    void calculationTypeChanged(int calculationType);
    void isObjectSelectingModeChanged(bool isObjectSelectingMode);
    void isCalculatedChanged(bool isCalculated);
    void objectsUnderCursorChanged();
    void devicesListChanged();
    void showInfo(QString info);

private:
    bool sendLopsToSdk();
    // The main scene's observations layer; the missing GUI root or scenes are logged, a
    // missing layer is not.
    static IObservationLayer* observationLayer();
    static QString chartInfo(const std::shared_ptr<IChartCell>& cell);
    bool validRow(int row) const { return row >= 0 && static_cast<size_t>(row) < m_lines.size(); }
    void chooseDevice(int row, int deviceIndex);

    int64_t m_fixTime = 0;
    std::vector<LopPoint> m_lines;
    double m_lat = 0.0;
    double m_lon = 0.0;
    // Whether a logged track record gave the own ship's position at the fix time.
    bool m_positionAtFixKnown = false;
    int32_t m_modeIndicator = '0';
    bool m_modePresent = true;
    std::optional<double> m_hdop, m_cog, m_sog, m_hdg, m_stw;
    double m_observedLat;
    double m_observedLon;
    std::vector<MapObject> m_candidates;
    std::vector<LopSensorData> m_devices;
    QTimer* m_purgeTimer = nullptr;
    int64_t m_fixIndex = -1;
    bool m_isObjectSelectingMode = false;
    bool m_isCalculated = false;
    int m_calculationType = -1;
    Clock m_clock;
};

} // namespace velmora::ecs::gui
