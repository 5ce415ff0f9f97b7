#include "SdkScene.h"

#include <QDate>

#include <algorithm>
#include <cmath>

#include "../SdkEngine.h"
#include "../VariantText.h"
#include "../chart/ChartFixture.h"
#include "../layers/LayerFactory.h"
#include "../layers/SceneLayer.h"
#include "../managers/GroundingCheckResultsStandIn.h"
#include "../managers/OwnShipObjectStandIn.h"
#include "SceneInfoStandIn.h"
#include "sdk/IGroundCheckManager.h"
#include "sdk/Codes.h"
#include "sdk/ILayer.h"

namespace platform {

namespace {

constexpr double kMinScale = 100.0;
constexpr double kMaxScale = 1e8;

bool toFiniteDouble(const QVariant& value, double& out)
{
    bool ok = false;
    out = value.toDouble(&ok);
    return ok && std::isfinite(out);
}

bool toInt(const QVariant& value, int& out)
{
    double d = 0.0;
    if (!toFiniteDouble(value, d) || std::floor(d) != d) {
        return false;
    }
    out = static_cast<int>(d);
    return true;
}

double parameterDouble(const std::map<unsigned, QVariant>& parameters, unsigned id, double fallback)
{
    const auto it = parameters.find(id);
    double value = 0.0;
    return it != parameters.end() && toFiniteDouble(it->second, value) ? value : fallback;
}

} // namespace

std::shared_ptr<SdkScene> SdkScene::create(std::shared_ptr<SdkEngine> engine)
{
    std::shared_ptr<SdkScene> scene(new SdkScene(engine));
    if (engine) {
        engine->registerScene(scene);
    }
    return scene;
}

SdkScene::SdkScene(std::shared_ptr<SdkEngine> engine)
    : m_engine(engine)
    , m_fixture(engine ? engine->fixture() : ChartFixture::empty())
{
    m_displaySettings = {{0, 1}, {1, 0}, {2, 0.0}, {3, 0}, {4, 0}, {5, 0}};
    m_groupVisibility = m_fixture->initialVisibility();
    applyFixtureDefaultsLocked();
}

SdkScene::~SdkScene() = default;

void SdkScene::applyFixtureDefaultsLocked()
{
    if (!m_scaleSetByCaller) {
        const double scale = m_fixture->defaultScale(m_name);
        if (scale > 0.0) {
            m_projection.setScale(scale);
        }
    }
    if (!m_centreSetByCaller && m_fixture->defaultCentre().isValid()) {
        m_projection.setCentre(m_fixture->defaultCentre().latitude(), m_fixture->defaultCentre().longitude());
    }
}

void SdkScene::requestRedraw() const
{
    std::function<void()> request;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        request = m_redrawRequest;
    }
    if (request) {
        request();
    }
}

void SdkScene::viewChanged() const
{
    std::function<void()> observer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        observer = m_viewObserver;
    }
    if (observer) {
        observer();
    }
    requestRedraw();
}

void SdkScene::recordLocked(Call call) { m_calls.push_back(std::move(call)); }

std::shared_ptr<ISceneInfo> SdkScene::getSceneInfo()
{
    return std::make_shared<SceneInfoStandIn>(weak_from_this());
}

void SdkScene::update()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_updateCount;
    }
    requestRedraw();
}

bool SdkScene::getScale(double& denominator) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    denominator = m_projection.scale();
    return true;
}

void SdkScene::setScale(double denominator)
{
    if (!std::isfinite(denominator) || denominator <= 0.0) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_projection.setScale(std::clamp(denominator, kMinScale, kMaxScale));
        m_scaleSetByCaller = true;
        recordLocked({"setScale", -1, {}, denominator, true});
    }
    viewChanged();
}

bool SdkScene::getBestScale(double& denominator) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto cells = m_fixture->cellsAt(m_projection.centreLatitude(), m_projection.centreLongitude());
    for (const auto& cell : cells) {
        if (cell->isVisible()) {
            denominator = cell->data().compilationScale;
            return true;
        }
    }
    return false;
}

void SdkScene::zoomAt(double factor, double x, double y)
{
    if (!std::isfinite(factor) || factor <= 0.0) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QPointF anchor;
        const bool anchored = m_projection.itemToGeo(QPointF(x, y), anchor) && m_projection.hasSize();
        m_projection.setScale(std::clamp(m_projection.scale() / factor, kMinScale, kMaxScale));
        if (anchored) {
            m_projection.placeGeoAtItem(anchor, QPointF(x, y));
        }
        m_scaleSetByCaller = true;
        m_centreSetByCaller = true;
        recordLocked({"zoomAt", -1, {}, factor, true});
    }
    viewChanged();
}

void SdkScene::setRotation(double degrees)
{
    if (!std::isfinite(degrees)) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_projection.setRotation(std::fmod(degrees, 360.0));
    }
    viewChanged();
}

double SdkScene::getRotation() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_projection.rotation();
}

bool SdkScene::getSceneCenter(QGeoCoordinate& centre) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    centre = QGeoCoordinate(m_projection.centreLatitude(), m_projection.centreLongitude());
    return true;
}

bool SdkScene::setSceneCenter(const QGeoCoordinate& centre)
{
    if (!centre.isValid() || std::abs(centre.latitude()) > SceneProjection::kMaxLatitude) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_projection.setCentre(centre.latitude(), centre.longitude());
        m_centreSetByCaller = true;
        recordLocked({"setSceneCenter", -1, {}, QVariant::fromValue(centre), true});
    }
    viewChanged();
    return true;
}

bool SdkScene::convertCoordinate(int kind, const QPointF& in, QPointF& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    constexpr int kItemToGeo = 4;
    if (kind == kItemToGeo && !m_noGeoArea.isEmpty() && m_noGeoArea.contains(in)) {
        return false;
    }
    return m_projection.convert(kind, in, out);
}

void SdkScene::refuseGeoConversionIn(const QRectF& itemArea)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_noGeoArea = itemArea;
}

unsigned SdkScene::getDotsPerMeter() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<unsigned>(m_projection.dotsPerMetre());
}

bool SdkScene::getOneNmInPixels(double& pixels) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    pixels = m_projection.pixelsPerNauticalMile();
    return std::isfinite(pixels) && pixels > 0.0;
}

bool SdkScene::setParameter(unsigned id, const QVariant& value)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool accepted = m_refusedParameters.count(id) == 0;
        recordLocked({"setParameter", static_cast<qint64>(id), {}, value, accepted});
        if (!accepted) {
            return false;
        }
        m_parameters[id] = value;
    }
    if (id >= 1041 && id <= 1044) {
        passAnchorCircle();
    }
    requestRedraw();
    return true;
}

void SdkScene::passAnchorCircle() const
{
    auto engine = m_engine.lock();
    auto ownShip = engine ? engine->ownShip() : nullptr;
    if (!ownShip || name() != QLatin1String("main")) {
        return;
    }
    bool on = false;
    double lat = 0.0, lon = 0.0, radius = 0.0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto value = [this](unsigned id) {
            const auto it = m_parameters.find(id);
            return it != m_parameters.end() ? it->second : QVariant();
        };
        on = value(1041).toBool();
        radius = value(1042).toDouble();
        lon = value(1043).toDouble();
        lat = value(1044).toDouble();
    }
    ownShip->setAnchorCircle(on, lat, lon, radius);
}

bool SdkScene::getParameter(unsigned id, QVariant& value) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_parameters.find(id);
    if (it == m_parameters.end()) {
        return false;
    }
    value = it->second;
    return true;
}

bool SdkScene::getPortrayalParameter(int id, QVariant& value) const
{
    if (id != 0) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    value = m_displaySettings.at(0);
    return true;
}

bool SdkScene::setDisplaySetting(int id, const QVariant& value)
{
    bool valid = false;
    int i = 0;
    double d = 0.0;
    switch (id) {
    case 0:
    case 3:
    case 4:
    case 5:
        valid = toInt(value, i) && i >= 0;
        break;
    case 1:
        valid = toInt(value, i) && i >= 0 && i <= 2;
        break;
    case 2:
        // An empty value switches the fixed scale off.
        valid = !value.isValid() || value.isNull() || (toFiniteDouble(value, d) && d >= 0.0);
        break;
    default:
        valid = false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const bool accepted = valid && m_refusedDisplaySettings.count(id) == 0;
        recordLocked({"setDisplaySetting", id, {}, value, accepted});
        if (!accepted) {
            return false;
        }
        m_displaySettings[id] = id == 2 ? QVariant(d) : QVariant(i);
    }
    requestRedraw();
    return true;
}

void SdkScene::fillTreeVisibility(DisplayGroup& group) const
{
    const auto it = m_groupVisibility.find(QString::fromStdWString(group.key));
    if (it != m_groupVisibility.end()) {
        group.visible = it->second;
    }
    for (auto& child : group.children) {
        fillTreeVisibility(child);
    }
}

bool SdkScene::getDisplayGroupsTrees(std::vector<DisplayGroupsTree>& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_refuseTrees) {
        out.clear();
        return false;
    }
    out = m_fixture->displayGroupTrees();
    for (auto& tree : out) {
        for (auto& group : tree.root.children) {
            fillTreeVisibility(group);
        }
    }
    return true;
}

void SdkScene::refuseDisplayGroupsTrees(bool refuse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuseTrees = refuse;
}

bool SdkScene::getDisplayGroupVisibility(const QString& key, bool& visible) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_groupVisibility.find(key);
    if (it == m_groupVisibility.end()) {
        return false;
    }
    visible = it->second;
    return true;
}

bool SdkScene::setDisplayGroupVisibility(const QString& key, bool visible)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_groupVisibility.find(key);
        const bool accepted = it != m_groupVisibility.end() && m_refusedGroups.count(key) == 0;
        recordLocked({"setDisplayGroupVisibility", -1, key, visible, accepted});
        if (!accepted) {
            return false;
        }
        it->second = visible;
    }
    requestRedraw();
    return true;
}

void SdkScene::createCustomLayer(int id)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        recordLocked({"createCustomLayer", id, {}, {}, true});
        ++m_layerCreations[id];
        if (m_layers.count(id) != 0) {
            return;
        }
        auto layer = LayerFactory::create(id);
        if (!layer) {
            return;
        }
        std::weak_ptr<const SdkScene> self = weak_from_this();
        layer->setChangeListener([self] {
            if (auto scene = self.lock()) {
                scene->requestRedraw();
            }
        });
        m_layers[id] = std::move(layer);
    }
    requestRedraw();
}

bool SdkScene::dropCustomLayer(int id)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_layers.erase(id) == 0) {
            return false;
        }
    }
    requestRedraw();
    return true;
}

ILayer* SdkScene::getSceneLayer(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_layers.find(id);
    return it == m_layers.end() ? nullptr : it->second->asLayer();
}

bool SdkScene::groupShownLocked(const QString& key) const
{
    if (key.isEmpty()) {
        return true;
    }
    const auto it = m_groupVisibility.find(key);
    if (it != m_groupVisibility.end() && !it->second) {
        return false;
    }
    int mode = 1;
    toInt(m_displaySettings.at(0), mode);
    // The overview's loupe mode (5) shows what the standard display shows.
    const int shown = mode == 5 ? 1 : mode;
    return static_cast<int>(m_fixture->category(key)) <= shown;
}

bool SdkScene::featureShownLocked(const ChartObjectStandIn& feature) const
{
    const auto* cell = dynamic_cast<const ChartCellStandIn*>(feature.data().cell.get());
    return (!cell || cell->isVisible()) && groupShownLocked(feature.data().displayGroup);
}

bool SdkScene::getObjectsInRect(const QGeoCoordinate& first, const QGeoCoordinate& second,
                                std::vector<std::shared_ptr<IChartObject>>& out) const
{
    out.clear();
    if (!first.isValid() || !second.isValid()) {
        return false;
    }
    const QRectF rect = QRectF(QPointF(second.longitude(), second.latitude()), QPointF(first.longitude(), first.latitude()))
                            .normalized();
    std::vector<SceneLayer*> layers;
    std::vector<std::shared_ptr<ChartObjectStandIn>> features;
    std::vector<std::weak_ptr<const SceneTargetSource>> targetSources;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        targetSources = m_targetSources;
        for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
            layers.push_back(it->second.get());
        }
        const auto& all = m_fixture->features();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (featureShownLocked(**it) && (*it)->intersects(rect)) {
                features.push_back(*it);
            }
        }
    }
    // The targets are drawn over everything, then the module's layers over the chart: they
    // come first, in that order. The managers are asked with no lock held.
    for (const auto& weak : targetSources) {
        const auto source = weak.lock();
        if (!source) {
            continue;
        }
        std::vector<ITargetSP> targets;
        source->targetsForScene(this, targets);
        for (const auto& target : targets) {
            QGeoCoordinate position;
            if (!target || !target->getPosition(position) || !position.isValid()
                || !rect.contains(position.longitude(), position.latitude())) {
                continue;
            }
            ChartObjectStandIn::Data data;
            uint64_t id = 0;
            target->getId(id);
            data.identity = id;
            data.code = sdk_codes::CodeTarget;
            data.rings = {{position}};
            data.target = target;
            out.push_back(std::make_shared<ChartObjectStandIn>(std::move(data)));
        }
    }
    for (const auto* layer : layers) {
        layer->collectObjects(rect, out);
    }
    out.insert(out.end(), features.begin(), features.end());
    return true;
}

void SdkScene::highlightObject(const std::shared_ptr<IChartObject>& object)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_highlight = object;
    }
    requestRedraw();
}

bool SdkScene::clearHighlight()
{
    bool removed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        removed = m_highlight != nullptr;
        m_highlight.reset();
    }
    if (removed) {
        requestRedraw();
    }
    return removed;
}

void SdkScene::setGroundingCheckResults(std::shared_ptr<IGroundingCheckResults> results, bool drawCheckZone)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_groundingResults = std::move(results);
        m_drawCheckZone = drawCheckZone;
    }
    requestRedraw();
}

void SdkScene::setName(const QString& name)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_name = name;
        applyFixtureDefaultsLocked();
    }
    viewChanged();
}

QString SdkScene::name() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_name;
}

void SdkScene::setItemGeometry(const QSizeF& size, const QPointF& windowOffset)
{
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        changed = m_projection.itemSize() != size || m_projection.itemOffset() != windowOffset;
        m_projection.setItemSize(size);
        m_projection.setItemOffset(windowOffset);
    }
    if (changed) {
        requestRedraw();
    }
}

void SdkScene::setDotsPerInch(double dpi)
{
    if (!std::isfinite(dpi) || dpi < 20.0 || dpi > 1000.0) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_projection.setDotsPerMetre(dpi / 0.0254);
}

void SdkScene::setRedrawRequest(std::function<void()> request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_redrawRequest = std::move(request);
}

void SdkScene::setViewObserver(std::function<void()> observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_viewObserver = std::move(observer);
}

void SdkScene::setFixture(std::shared_ptr<const ChartFixture> fixture)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fixture = fixture ? std::move(fixture) : ChartFixture::empty();
        // Keep the visibility the user chose for groups that still exist.
        std::map<QString, bool> visibility = m_fixture->initialVisibility();
        for (auto& entry : visibility) {
            const auto old = m_groupVisibility.find(entry.first);
            if (old != m_groupVisibility.end()) {
                entry.second = old->second;
            }
        }
        m_groupVisibility = std::move(visibility);
        applyFixtureDefaultsLocked();
    }
    viewChanged();
}

SceneSnapshot SdkScene::snapshot() const
{
    SceneSnapshot s;
    std::vector<SceneLayer*> layers;
    std::shared_ptr<IGroundingCheckResults> grounding;
    bool drawCheckZone = false;
    std::vector<std::weak_ptr<const SceneTargetSource>> targetSources;
    std::vector<std::weak_ptr<const ScenePictureSource>> pictureSources;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        s.name = m_name;
        s.projection = m_projection;
        s.fixture = m_fixture;
        toInt(m_displaySettings.at(1), s.palette);
        toInt(m_displaySettings.at(0), s.displayMode);
        toInt(m_displaySettings.at(5), s.portrayalStyle);
        toFiniteDouble(m_displaySettings.at(2), s.fixedScale);
        s.twoShades = parameterDouble(m_parameters, 7, 1.0) != 0.0;
        s.shallowContour = parameterDouble(m_parameters, 0, s.shallowContour);
        s.deepContour = parameterDouble(m_parameters, 1, s.deepContour);
        s.safetyContour = parameterDouble(m_parameters, 2, s.safetyContour);
        s.safetyDepth = parameterDouble(m_parameters, 3, s.safetyDepth);
        const auto grid = m_parameters.find(18);
        s.fullGrid = grid != m_parameters.end() && grid->second.toBool();
        const auto own = m_parameters.find(43);
        if (own != m_parameters.end() && own->second.canConvert<QGeoCoordinate>()) {
            s.ownShip = own->second.value<QGeoCoordinate>();
        }
        s.ownShipLength = parameterDouble(m_parameters, 63, 0.0);
        const auto anchorOn = m_parameters.find(1041);
        s.anchorCircleShown = anchorOn != m_parameters.end() && anchorOn->second.toBool();
        s.anchorRadiusM = parameterDouble(m_parameters, 1042, 0.0);
        s.anchorCentre = QGeoCoordinate(parameterDouble(m_parameters, 1044, 0.0), parameterDouble(m_parameters, 1043, 0.0));
        const auto radar = m_parameters.find(61);
        const auto radarLayer = m_layers.find(16);
        s.radarOverlay = radar != m_parameters.end() && radar->second.toBool();
        s.chartShown = radarLayer == m_layers.end() || radarLayer->second->visible();
        s.namesShown = groupShownLocked("texts.21");
        s.lightTextsShown = groupShownLocked("texts.23");
        // The chart is drawn north-up around the view so that it can be turned without drawing
        // it again: it needs the features of that larger view.
        QPoint margin;
        const QRectF view = m_projection.hasSize() ? m_projection.northUpCover(margin).geoBounds() : QRectF();
        for (const auto& feature : m_fixture->features()) {
            const QRectF box = feature->bounds();
            const bool inView = view.isNull()
                || !(box.right() < view.left() || box.left() > view.right() || box.bottom() < view.top()
                     || box.top() > view.bottom());
            if (inView && featureShownLocked(*feature)) {
                s.features.push_back(feature);
            }
        }
        for (const auto& entry : m_layers) {
            layers.push_back(entry.second.get());
        }
        s.highlight = m_highlight;
        grounding = m_groundingResults;
        drawCheckZone = m_drawCheckZone;
        targetSources = m_targetSources;
        pictureSources = m_pictureSources;
    }
    for (const auto* layer : layers) {
        layer->draw(s.layers);
    }
    for (const auto& weak : pictureSources) {
        if (const auto source = weak.lock()) {
            source->pictureForScene(this, s.layers);
        }
    }
    if (grounding) {
        grounding->getObjects(s.hazards);
        const auto* ours = dynamic_cast<const GroundingCheckResultsStandIn*>(grounding.get());
        if (drawCheckZone && ours != nullptr) {
            s.checkZone = ours->checkArea();
        }
    }
    for (const auto& weak : targetSources) {
        if (const auto source = weak.lock()) {
            source->targetsForScene(this, s.targets);
        }
    }
    // The own-ship object keeps its own lock; taken after the scene's is released.
    if (auto engine = m_engine.lock()) {
        QVariant heading;
        if (auto ownShip = engine->ownShip(); ownShip && ownShip->getAttribute(52004, heading)) {
            s.ownShipHeading = heading.toDouble();
        }
    }
    return s;
}

void SdkScene::addTargetSource(const std::weak_ptr<const SceneTargetSource>& source)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_targetSources.begin(); it != m_targetSources.end();) {
            if (it->expired()) {
                it = m_targetSources.erase(it);
            } else if (!it->owner_before(source) && !source.owner_before(*it)) {
                return; // already asked
            } else {
                ++it;
            }
        }
        m_targetSources.push_back(source);
    }
    requestRedraw();
}

void SdkScene::targetsChanged() const { requestRedraw(); }

void SdkScene::addPictureSource(const std::weak_ptr<const ScenePictureSource>& source)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_pictureSources.begin(); it != m_pictureSources.end();) {
            if (it->expired()) {
                it = m_pictureSources.erase(it);
            } else if (!it->owner_before(source) && !source.owner_before(*it)) {
                return;
            } else {
                ++it;
            }
        }
        m_pictureSources.push_back(source);
    }
    requestRedraw();
}

void SdkScene::picturesChanged() const { requestRedraw(); }

std::shared_ptr<const ChartFixture> SdkScene::fixture() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fixture;
}

SceneProjection SdkScene::projection() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_projection;
}

std::vector<std::shared_ptr<ChartCellStandIn>> SdkScene::cellsInView() const
{
    std::shared_ptr<const ChartFixture> fixture;
    QRectF view;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        fixture = m_fixture;
        view = m_projection.geoBounds();
        if (view.isNull()) {
            // No size yet: the cells at the centre.
            view = QRectF(QPointF(m_projection.centreLongitude(), m_projection.centreLatitude()), QSizeF(0, 0));
        }
    }
    std::vector<std::shared_ptr<ChartCellStandIn>> out;
    for (const auto& cell : fixture->cells()) {
        const QRectF box = cell->bounds();
        const bool meets = !(box.right() < view.left() || box.left() > view.right() || box.bottom() < view.top()
                             || box.top() > view.bottom());
        if (meets && cell->isVisible()) {
            out.push_back(cell);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a->data().compilationScale < b->data().compilationScale;
    });
    return out;
}

std::vector<SdkScene::Call> SdkScene::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<std::string> SdkScene::callTexts() const
{
    std::vector<std::string> out;
    for (const auto& call : calls()) {
        std::string text = call.operation + "(";
        if (call.id >= 0) {
            text += std::to_string(call.id);
        } else if (!call.key.isEmpty()) {
            text += call.key.toStdString();
        }
        if (call.value.isValid()) {
            text += (call.id >= 0 || !call.key.isEmpty() ? "," : "") + variantText(call.value);
        }
        text += ")";
        if (!call.accepted) {
            text += " refused";
        }
        out.push_back(std::move(text));
    }
    return out;
}

void SdkScene::clearCalls()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

std::map<unsigned, QVariant> SdkScene::parameters() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_parameters;
}

std::map<int, QVariant> SdkScene::displaySettings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_displaySettings;
}

int SdkScene::updateCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_updateCount;
}

int SdkScene::layerCreationCount(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_layerCreations.find(id);
    return it == m_layerCreations.end() ? 0 : it->second;
}

SceneLayer* SdkScene::layer(int id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_layers.find(id);
    return it == m_layers.end() ? nullptr : it->second.get();
}

void SdkScene::refuseParameter(unsigned id, bool refuse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (refuse) {
        m_refusedParameters.insert(id);
    } else {
        m_refusedParameters.erase(id);
    }
}

void SdkScene::refuseDisplaySetting(int id, bool refuse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (refuse) {
        m_refusedDisplaySettings.insert(id);
    } else {
        m_refusedDisplaySettings.erase(id);
    }
}

void SdkScene::refuseDisplayGroup(const QString& key, bool refuse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (refuse) {
        m_refusedGroups.insert(key);
    } else {
        m_refusedGroups.erase(key);
    }
}

std::shared_ptr<IChartObject> SdkScene::highlighted() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_highlight;
}

std::shared_ptr<IGroundingCheckResults> SdkScene::groundingCheckResults() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_groundingResults;
}

} // namespace platform
