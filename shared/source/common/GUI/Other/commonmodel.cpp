/*
 * Publishes the current date and time as texts for QML and answers a few requests that need the
 * running application. A repeating timer calls tick(), which formats the time source's clock and
 * passes the texts to setters that signal only real changes. The date pattern follows a setting
 * that initialize() reads once and then tracks through a signal. exitApp() and getOneNmInPixels()
 * look up the application on each call and cope with its absence.
 */
#include "GUI/Other/commonmodel.h"

#include <QDateTime>

#include <any>

#include "GUI/GuiBase.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/IEventDispatcher.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "utils/TimeSource.h"
#include "utils/Timer.h"

namespace velmora::ecs::gui {

using settings::EcsSettings;

namespace {

EcsSettings* ecsSettings()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->ecsSettings() : nullptr;
}

} // namespace

CommonModel::CommonModel(QObject* parent) : CommonModel(utils::TimeSource::system(), parent) {}

CommonModel::CommonModel(utils::TimeSource& time, QObject* parent)
    : QObject(parent), m_timeSource(time), m_timer(time.createTimer())
{
    // The callback starts the timer again after its work, so the clock runs on for as long as the
    // model owns the timer.
    m_timer->setTimeout([this] {
        tick();
        m_timer->start(kTickMs);
    });
    // No tick runs here, so both texts stay empty until the first timeout.
    m_timer->start(kTickMs);
}

CommonModel::~CommonModel() = default;

QString CommonModel::getDateFormat() const { return dateFormatFor(m_dateFormat); }

QString CommonModel::dateFormatFor(int setting)
{
    switch (setting) {
    case 1:
        return QStringLiteral("yyyy.MM.dd");
    case 2:
        return QStringLiteral("MM.dd.yyyy");
    // Covers 0, the value held before initialize(), as well as unknown numbers and stored values
    // that toInt() cannot read, since those give 0.
    default:
        return QStringLiteral("dd.MM.yyyy");
    }
}

void CommonModel::initialize()
{
    initialize(ecsSettings());
}

void CommonModel::initialize(EcsSettings* settings)
{
    if (settings == nullptr) {
        ECS_LOG(ERROR) << "ecs settings is nullptr";
        return;
    }
    m_dateFormat = settings->getSetting(EcsSettings::UNITS_DATE_FORMAT).toInt();
    // With this model as the connection's context, Qt drops the connection when the model is
    // destroyed. A new format reaches the date text at the next tick.
    connect(settings, &EcsSettings::settingChanged, this, [this](EcsSettings::E_EcsSettings key, const QVariant& value) {
        if (key == EcsSettings::UNITS_DATE_FORMAT) {
            m_dateFormat = value.toInt();
        }
    });
}

void CommonModel::tick()
{
    setDate(m_timeSource.now().date().toString(getDateFormat()));
    setTime(m_timeSource.now().time().toString(Qt::TextDate));
}

void CommonModel::setDate(const QString& date)
{
    // The clock ticks far more often than the date changes, so this check spares bindings a
    // needless update on nearly every tick.
    if (date != m_date) {
        m_date = date;
        emit dateChanged();
    }
}

void CommonModel::setTime(const QString& time)
{
    if (time != m_time) {
        m_time = time;
        emit timeChanged();
    }
}

void CommonModel::exitApp(int exitCode)
{
    App* app = App::GetInstance();
    const std::shared_ptr<event_dispatch::IEventDispatcher> dispatcher =
        app != nullptr ? app->getEventDispatcher() : nullptr;
    if (dispatcher == nullptr) {
        return;
    }
    // The payload is an int inside std::any, so a receiver has to cast it back to exactly int.
    dispatcher->sendEvent(event_dispatch::ExitRequest, std::any(exitCode), event_dispatch::EventIdentity::now());
}

// Walks from the application through the GUI and the named scene to the SDK scene, logging the
// first link that is missing. A result of 0 means failure, so a caller has to check it before
// dividing by it.
double CommonModel::getOneNmInPixels(const QString& sceneName)
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return 0;
    }
    IScene* scene = gui->getScene(sceneName);
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "scene is nullptr";
        return 0;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return 0;
    }
    double pixels = 0;
    if (!sdkScene->getOneNmInPixels(pixels)) {
        ECS_LOG(ERROR) << "failed to get pixel height";
        return 0;
    }
    return pixels;
}

} // namespace velmora::ecs::gui
