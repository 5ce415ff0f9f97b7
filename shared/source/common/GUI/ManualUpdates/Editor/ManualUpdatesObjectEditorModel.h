#pragma once

#include <QGeoCoordinate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "Clients/IManualUpdateGeometryClient.h"
#include "sdk/ManualUpdateRecords.h"

class IChartCell;
class IGeometryEditLayer;
class ICellBoundaryLayer;
class ISDKScene;

namespace velmora::ecs::gui {

class ManualUpdatesDictionaryModel;
class ManualUpdatesAttributesModel;
class ManualUpdatesSlavesEditorModel;

using IChartCellSP = std::shared_ptr<IChartCell>;

// Edits one master object at a time, a new one from a class template or a stored one: its
// geometry on the main chart through the geometry-edit layer and the geometry-editing state,
// kept inside the chosen cell on the chart; its attributes and slaves through the models it
// owns; and saves it as a manual update of the chosen cell or, without one, as an object of
// the user chart. GUI thread only.
class ManualUpdatesObjectEditorModel : public QObject, public IManualUpdateGeometryClient {
    Q_OBJECT
    Q_PROPERTY(bool visibility READ visibility WRITE setVisibility NOTIFY visibilityChanged)

public:
    static const std::wstring kUserChartDatasetName; // "mariner_objects"

    explicit ManualUpdatesObjectEditorModel(QObject* parent = nullptr);

    ManualUpdatesDictionaryModel* getDictionaryModel() const { return m_dictionaryModel; }
    ManualUpdatesAttributesModel* getObjectAttributesModel() const { return m_objectAttributesModel; }
    ManualUpdatesSlavesEditorModel* getSlavesEditorModel() const { return m_slavesEditorModel; }

    bool visibility() const { return m_masterObject.visible; }
    const MU::MasterObject& masterObject() const { return m_masterObject; }
    const MU::MasterTemplateObject& objectTemplate() const { return m_template; }
    const IChartCellSP& selectedDataset() const { return m_selectedDataset; }
    bool widgetActive() const { return m_widgetActive; }

    // Points drawn on the chart, from the geometry-editing state.
    void setGeometryPoints(const QList<QGeoCoordinate>& points) override;
    // Points from elsewhere (the list's add button, a NAVTEX message).
    void addCoords(const std::vector<QGeoCoordinate>& points);

    bool startGeometryEditing();
    bool updateGeometry(const MU::GeometryObject& geometry);
    bool fitPointsIntoBoundary(MU::GeometryObject& geometry) const;
    bool cancelGeometryEditing();
    void setGeometryObject(const MU::GeometryObject& geometry);
    bool saveMasterObject();
    bool updateMasterObject();

    Q_INVOKABLE QList<int> availableGeometryTypes() const;
    Q_INVOKABLE int getCurrGeometryType() const { return m_masterObject.geometry.type; }
    Q_INVOKABLE QStringList getGeoPoints() const;
    Q_INVOKABLE double getDepth() const;
    Q_INVOKABLE double getCircleRadius() const { return m_masterObject.geometry.radius; }
    Q_INVOKABLE void checkoutGeometryType(int ind);
    Q_INVOKABLE void deletePoint(int ind);
    Q_INVOKABLE void updatePointCoords(int ind, double lat, double lon);
    Q_INVOKABLE void moveCoords(int index, int targetIndex);
    Q_INVOKABLE void addEmptyCoord();
    Q_INVOKABLE void updateRadius(double rad);
    Q_INVOKABLE void updateDepth(double depth);
    Q_INVOKABLE void centerOnPoint(int ind);

public slots:
    void clear();
    void loadObjectTemplate(const QString& themeName, const QString& objectName);
    void setSelectedDataset(IChartCellSP ds);
    void setEditingObject(MU::MasterObject master);
    // True when the object was stored; a refused save keeps the object and the page open.
    bool btnSaveClicked();
    void btnCancelClicked();
    void btnSlavesClicked();
    void btnSaveSlavesClicked();
    void setWidgetActive(bool act);
    void setVisibility(bool visibility);

signals:
    void objectLoaded(bool success);
    void visibilityChanged(bool visibility);
    void pointsChanged(QStringList points);
    void radiusChanged(double radius);

private:
    struct EditTargets {
        ISDKScene* sdkScene = nullptr;
        IGeometryEditLayer* editLayer = nullptr;
        ICellBoundaryLayer* boundaryLayer = nullptr;
    };
    // The main scene's layers; the first missing link is logged.
    bool findEditTargets(EditTargets& targets) const;
    // The points the layer is given: a circle of its centre alone gets its rim handle due
    // north at the radius. False when the handle cannot be computed.
    bool layerPoints(const MU::GeometryObject& geometry, std::vector<QGeoCoordinate>& points) const;
    void failLoad(const char* reason);
    // The object's attributes from the editor, followed by stored ones the template does not
    // describe, which the editor never showed.
    void takeAttributes();

    MU::MasterTemplateObject m_template;
    MU::MasterObject m_masterObject;
    ManualUpdatesDictionaryModel* m_dictionaryModel = nullptr;
    ManualUpdatesAttributesModel* m_objectAttributesModel = nullptr;
    ManualUpdatesSlavesEditorModel* m_slavesEditorModel = nullptr;
    IChartCellSP m_selectedDataset;
    bool m_widgetActive = false;

    struct PointText {
        double latitude;
        double longitude;
        QString text;
    };
    // The text form of the points as last given out, by index.
    mutable std::vector<PointText> m_pointTexts;
};

} // namespace velmora::ecs::gui

Q_DECLARE_METATYPE(velmora::ecs::gui::IChartCellSP)
Q_DECLARE_METATYPE(MU::MasterObject)
