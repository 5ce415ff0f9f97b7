#pragma once

#include <QGeoCoordinate>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "../chart/ChartCellStandIn.h"
#include "SceneProjection.h"
#include "SceneSnapshot.h"
#include "ScenePictureSource.h"
#include "SceneTargetSource.h"
#include "sdk/ISDKScene.h"

namespace platform {

class ChartFixture;
class SceneLayer;
class SdkEngine;

// One engine scene. Thread-safe: every operation takes the scene's mutex around its data and
// calls out (redraw requests, the item's view observer) only after releasing it. The render
// thread draws a snapshot taken while the GUI thread waits in the item's synchronize().
class SdkScene : public ISDKScene, public std::enable_shared_from_this<SdkScene> {
public:
    // One recorded call of the parameter, display-setting and display-group operations.
    struct Call {
        std::string operation; // "setParameter", "setDisplaySetting", "setDisplayGroupVisibility", ...
        qint64 id = -1;        // parameter or setting id; -1 where a key is used
        QString key;           // display-group key
        QVariant value;
        bool accepted = true;
        bool operator==(const Call& other) const
        {
            return operation == other.operation && id == other.id && key == other.key && value == other.value
                && accepted == other.accepted;
        }
    };

    // `engine` may be null: the scene then shows no chart and logs nowhere.
    static std::shared_ptr<SdkScene> create(std::shared_ptr<SdkEngine> engine);
    ~SdkScene() override;

    // ISDKScene
    std::shared_ptr<ISceneInfo> getSceneInfo() override;
    void update() override;
    bool getScale(double& denominator) const override;
    void setScale(double denominator) override;
    bool getBestScale(double& denominator) const override;
    void zoomAt(double factor, double x, double y) override;
    void setRotation(double degrees) override;
    double getRotation() const override;
    bool getSceneCenter(QGeoCoordinate& centre) const override;
    bool setSceneCenter(const QGeoCoordinate& centre) override;
    bool convertCoordinate(int kind, const QPointF& in, QPointF& out) const override;
    unsigned getDotsPerMeter() const override;
    bool getOneNmInPixels(double& pixels) const override;
    bool setParameter(unsigned id, const QVariant& value) override;
    bool getParameter(unsigned id, QVariant& value) const override;
    bool getPortrayalParameter(int id, QVariant& value) const override;
    bool setDisplaySetting(int id, const QVariant& value) override;
    bool getDisplayGroupsTrees(std::vector<DisplayGroupsTree>& out) const override;
    bool getDisplayGroupVisibility(const QString& key, bool& visible) const override;
    bool setDisplayGroupVisibility(const QString& key, bool visible) override;
    void createCustomLayer(int id) override;
    // Test control: the layer is gone, as on a scene that never made it. Nobody may hold it.
    bool dropCustomLayer(int id);
    ILayer* getSceneLayer(int id) override;
    bool getObjectsInRect(const QGeoCoordinate& first, const QGeoCoordinate& second,
                          std::vector<std::shared_ptr<IChartObject>>& out) const override;
    void highlightObject(const std::shared_ptr<IChartObject>& object) override;
    bool clearHighlight() override;
    void setGroundingCheckResults(std::shared_ptr<IGroundingCheckResults> results, bool drawCheckZone) override;

    // The scene item's side.
    void setName(const QString& name);
    QString name() const;
    void setItemGeometry(const QSizeF& size, const QPointF& windowOffset);
    void setDotsPerInch(double dpi);
    // Called (from any thread, no lock held) when the scene wants to be drawn again.
    void setRedrawRequest(std::function<void()> request);
    // Called (from any thread, no lock held) after the scale, centre or rotation changed.
    void setViewObserver(std::function<void()> observer);
    void setFixture(std::shared_ptr<const ChartFixture> fixture);
    SceneSnapshot snapshot() const;
    // A manager whose targets the snapshot asks for (kept weakly; once per source), and its
    // call when they changed.
    void addTargetSource(const std::weak_ptr<const SceneTargetSource>& source);
    void targetsChanged() const;
    // A manager that draws on this scene; a repeated one is kept once.
    void addPictureSource(const std::weak_ptr<const ScenePictureSource>& source);
    void picturesChanged() const;

    // Scene information, for SceneInfoStandIn (thread-safe).
    std::shared_ptr<const ChartFixture> fixture() const;
    SceneProjection projection() const;
    // Visible cells that intersect the view, largest scale first.
    std::vector<std::shared_ptr<ChartCellStandIn>> cellsInView() const;

    // Test control.
    std::vector<Call> calls() const;
    std::vector<std::string> callTexts() const;
    void clearCalls();
    std::map<unsigned, QVariant> parameters() const;
    std::map<int, QVariant> displaySettings() const;
    int updateCount() const;
    int layerCreationCount(int id) const;
    SceneLayer* layer(int id) const;
    void refuseParameter(unsigned id, bool refuse);
    void refuseDisplaySetting(int id, bool refuse);
    void refuseDisplayGroup(const QString& key, bool refuse);
    // While set, getDisplayGroupsTrees hands out nothing and answers false.
    void refuseDisplayGroupsTrees(bool refuse);
    // Item points in this area have no chart coordinate (as beyond the edge of an engine's
    // projection): converting them to a geographic position fails. An empty area: none.
    void refuseGeoConversionIn(const QRectF& itemArea);
    std::shared_ptr<IChartObject> highlighted() const;
    std::shared_ptr<IGroundingCheckResults> groundingCheckResults() const;

private:
    explicit SdkScene(std::shared_ptr<SdkEngine> engine);
    void requestRedraw() const;
    // The main scene's anchor circle to the engine's own ship, which judges the alarm.
    void passAnchorCircle() const;
    void viewChanged() const;
    void recordLocked(Call call);
    bool featureShownLocked(const ChartObjectStandIn& feature) const;
    bool groupShownLocked(const QString& key) const;
    void applyFixtureDefaultsLocked();
    void fillTreeVisibility(DisplayGroup& group) const;

    const std::weak_ptr<SdkEngine> m_engine;
    mutable std::mutex m_mutex;
    QString m_name;
    SceneProjection m_projection;
    bool m_scaleSetByCaller = false;
    bool m_centreSetByCaller = false;
    std::shared_ptr<const ChartFixture> m_fixture;
    std::map<unsigned, QVariant> m_parameters;
    std::map<int, QVariant> m_displaySettings;
    std::map<QString, bool> m_groupVisibility;
    std::map<int, std::unique_ptr<SceneLayer>> m_layers;
    std::map<int, int> m_layerCreations;
    std::set<unsigned> m_refusedParameters;
    std::set<int> m_refusedDisplaySettings;
    std::set<QString> m_refusedGroups;
    bool m_refuseTrees = false;
    QRectF m_noGeoArea;
    std::shared_ptr<IChartObject> m_highlight;
    std::shared_ptr<IGroundingCheckResults> m_groundingResults;
    bool m_drawCheckZone = false;
    std::vector<Call> m_calls;
    int m_updateCount = 0;
    std::function<void()> m_redrawRequest;
    std::function<void()> m_viewObserver;
    std::vector<std::weak_ptr<const SceneTargetSource>> m_targetSources;
    std::vector<std::weak_ptr<const ScenePictureSource>> m_pictureSources;
};

} // namespace platform
