#pragma once

#include <QAbstractTableModel>
#include <QGeoCoordinate>

#include <vector>

#include "Clients/IMarkersClient.h"
#include "markers/IMarkers.h"
#include "utils/BurstCall.h"

namespace velmora::ecs::gui {

// The navigator's numbered markers (at most four): stored by the markers database, drawn on
// the markers layer of both chart scenes and listed with distance and bearings from the own
// ship, recomputed as the ship moves. The list changes only once the database has taken the
// change, except while a marker is dragged, where the table follows the drag at once.
//
// GUI thread only; the own ship's position reaches it queued.
class MarkersModel : public QAbstractTableModel, public IMarkersClient {
    Q_OBJECT
    Q_PROPERTY(bool btnPlacePressed READ btnPlacePressed WRITE setBtnPlacePressed NOTIFY btnPlacePressedChanged)
    Q_PROPERTY(bool btnReplacePressed READ btnReplacePressed WRITE setBtnReplacePressed NOTIFY btnReplacePressedChanged)

public:
    enum Roles {
        IndexRole = Qt::UserRole + 1,
        LatRole,
        LonRole,
        DistanceRole,
        PelengRole,
        ReversePelengRole
    };
    static constexpr int kMaxMarkers = 4;
    static constexpr int kColumns = 7;

    explicit MarkersModel(QObject* parent = nullptr);

    void initialize();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool btnPlacePressed() const { return m_btnPlacePressed; }
    bool btnReplacePressed() const { return m_btnReplacePressed; }
    const std::vector<Marker>& markers() const { return m_markers; }

    void updateMarkerPosition(int index, QGeoCoordinate position) override;
    void sendMarkersToSdk();
    void calculateMarkers(const QGeoCoordinate& ownShip);

    // The bearing texts of the table: two decimals and a degree sign; 360.00 reads 0.00.
    static QString bearingText(double degrees);

public slots:
    void createMarker(QGeoCoordinate position) override;
    void deleteMarker(int index) override;
    void btnMarkerDeleteClicked(int row);
    void markerCenterMap(int row);
    void setMarkerLatitude(int row, QString latitude);
    void setMarkerLongitude(int row, QString longitude);
    void placeMarkerInCenter();
    void setBtnPlacePressed(bool pressed);
    void setBtnReplacePressed(bool pressed);

signals:
    void btnPlacePressedChanged(bool pressed);
    void btnReplacePressedChanged(bool pressed);

private:
    void deleteRow(int row);
    void setMarkerCoordinate(int row, const QString& text, bool latitude);

    std::vector<Marker> m_markers;
    bool m_btnPlacePressed = false;
    bool m_btnReplacePressed = false;
    // Fixes come on the dispatcher's thread; the markers follow the newest position once per
    // burst of them, not once per fix.
    QMetaObject::Connection m_positionConnection;
    utils::BurstCall m_positionBurst{this, [this] { sendMarkersToSdk(); }};
};

} // namespace velmora::ecs::gui
