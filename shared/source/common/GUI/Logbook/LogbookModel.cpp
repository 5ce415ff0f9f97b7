#include "GUI/Logbook/LogbookModel.h"

#include <QQmlContext>

#include <new>

#include "GUI/Logbook/ENCModel.h"
#include "GUI/Logbook/EventModel.h"
#include "GUI/Logbook/LogBookAlertModel.h"
#include "GUI/Logbook/LOPsModel.h"
#include "GUI/Logbook/LogbookSettingsModel.h"
#include "GUI/Logbook/ObservationsModel.h"
#include "GUI/Logbook/SentencesModel.h"
#include "GUI/Logbook/StandartPositionModel.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

LogbookModel::LogbookModel(QObject* parent) : QObject(parent) {}

LogbookModel::~LogbookModel()
{
    // The pages join their jobs in their own destructors; deleting them here, before this
    // object is gone, keeps a job's last signal from reaching a half-destroyed window model.
    delete m_track;
    delete m_enc;
    delete m_alerts;
    delete m_settings;
    delete m_events;
    delete m_observations;
    delete m_sentences;
}

bool LogbookModel::initialize(QQmlContext* context)
{
    if (context == nullptr) {
        ECS_LOG(ERROR) << "context is nullptr";
        return true;
    }
    context->setContextProperty(QStringLiteral("LogbookModel"), this);

    m_track = new (std::nothrow) StandartPositionModel(this);
    m_enc = new (std::nothrow) ENCModel(this);
    m_alerts = new (std::nothrow) LogBookAlertModel(this);
    m_settings = new (std::nothrow) LogbookSettingsModel(this);
    m_events = new (std::nothrow) EventModel(this);
    m_observations = new (std::nothrow) ObservationsModel(this);
    m_sentences = new (std::nothrow) SentencesModel(this);

    auto publish = [context](const char* name, QObject* page, const char* missingLine) {
        if (page != nullptr) {
            context->setContextProperty(QString::fromLatin1(name), page);
        } else {
            ECS_LOG(ERROR) << missingLine;
        }
    };
    publish("LogbookTrackModel", m_track, "Failed create logbook standart position model");
    publish("LogbookSentencesModel", m_sentences, "Failed create logbook sentences model");
    publish("LogbookENCModel", m_enc, "Failed create logbook ENC model");
    publish("LogbookAlertsModel", m_alerts, "Failed create logbook Alert model");
    publish("LogbookSettingsModel", m_settings, "Failed create logbook settings model");
    publish("LogbookEventsModel", m_events, "Failed create logbook event model");
    publish("LogbookObservationsModel", m_observations, "Failed create logbook observations model");
    if (m_observations != nullptr && m_observations->getLOPsModel() != nullptr) {
        context->setContextProperty(QStringLiteral("LogbookLOPsModel"), static_cast<QObject*>(m_observations->getLOPsModel()));
    }
    return true;
}

void LogbookModel::highlightAlert(unsigned row)
{
    if (m_alerts != nullptr) {
        m_alerts->highlightAlert(row);
    }
}

void LogbookModel::highlightTrackPoint(unsigned index)
{
    if (m_track != nullptr) {
        m_track->highlightTrackPoint(index);
    }
}

void LogbookModel::onWidgetVisibilityChanged(bool visible)
{
    if (visible != m_widgetVisible) {
        m_widgetVisible = visible;
    }
}

void LogbookModel::setIsBusy(bool busy)
{
    if (busy != m_isBusy) {
        m_isBusy = busy;
        emit isBusyChanged();
    }
}

} // namespace velmora::ecs::gui
