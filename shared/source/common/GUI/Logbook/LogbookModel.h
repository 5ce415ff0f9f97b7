#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

#include "Clients/ILogbookPickClient.h"

class QQmlContext;

namespace velmora::ecs::gui {

class StandartPositionModel;
class ENCModel;
class LogBookAlertModel;
class LogbookSettingsModel;
class EventModel;
class ObservationsModel;
class SentencesModel;

// The logbook window's model: creates and publishes the pages, keeps the window's visibility
// and hands the chart's picks of logbook objects to the track and alerts pages. GUI thread.
class LogbookModel : public QObject, public ILogbookPickClient {
    Q_OBJECT
    Q_PROPERTY(bool isBusy READ isBusy WRITE setIsBusy NOTIFY isBusyChanged)

public:
    explicit LogbookModel(QObject* parent = nullptr);
    ~LogbookModel() override;

    // Publishes itself and the pages in the root context; always true.
    bool initialize(QQmlContext* context);

    bool widgetVisible() const override { return m_widgetVisible; }
    void highlightAlert(unsigned row) override;
    void highlightTrackPoint(unsigned index) override;

    StandartPositionModel* logbookStandartPosModel() const { return m_track; }
    LogBookAlertModel* logbookAlertModel() const { return m_alerts; }
    EventModel* logbookEventModel() const { return m_events; }
    ENCModel* logbookENCModel() const { return m_enc; }
    LogbookSettingsModel* logbookSettingsModel() const { return m_settings; }
    ObservationsModel* logbookObservationsModel() const { return m_observations; }
    SentencesModel* logbookSentencesModel() const { return m_sentences; }

    bool isBusy() const { return m_isBusy; }
    void setIsBusy(bool busy);

public slots:
    void onWidgetVisibilityChanged(bool visible);

signals:
    void isBusyChanged();
    void showInfo(QString s);

private:
    StandartPositionModel* m_track = nullptr;
    ENCModel* m_enc = nullptr;
    LogBookAlertModel* m_alerts = nullptr;
    LogbookSettingsModel* m_settings = nullptr;
    EventModel* m_events = nullptr;
    ObservationsModel* m_observations = nullptr;
    SentencesModel* m_sentences = nullptr;
    bool m_widgetVisible = false;
    bool m_isBusy = false;
};

} // namespace velmora::ecs::gui
