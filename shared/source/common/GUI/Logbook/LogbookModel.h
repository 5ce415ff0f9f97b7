#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "Clients/ILogbookPickClient.h"

class QQmlContext;
struct ExportHeader;
enum LogRecordType : int32_t;
enum ExportFormat : int32_t;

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

    // Ends every page's jobs and the export for good, before the window and its scenes go:
    // the jobs draw on the main scene.
    void shutdown();

    bool isBusy() const { return m_isBusy; }
    // Any thread: the flag and its signal change on the GUI thread, where QML reads them.
    void setIsBusy(bool busy);

    // The header of an export: the vessel's names and numbers and the application's; false,
    // with the header untouched, without the application.
    static bool getExportHeader(ExportHeader& header);
    // The result code of the last export (99 while one runs without having asked the logbook).
    int exportResult() const;

public slots:
    void onWidgetVisibilityChanged(bool visible);
    QStringList getExportMedia();
    bool processExport(QString path, QStringList tables, bool export_db, bool export_text, bool erase);

signals:
    void isBusyChanged();
    void showInfo(QString s);

private:
    void asyncExport(const QString& path, const ExportHeader& header, const std::vector<LogRecordType>& types,
                     const std::vector<ExportFormat>& formats, const bool& erase);
    void onExportFinished();
    void showExportText(const QString& text);
    void joinExport();

    StandartPositionModel* m_track = nullptr;
    ENCModel* m_enc = nullptr;
    LogBookAlertModel* m_alerts = nullptr;
    LogbookSettingsModel* m_settings = nullptr;
    EventModel* m_events = nullptr;
    ObservationsModel* m_observations = nullptr;
    SentencesModel* m_sentences = nullptr;
    bool m_widgetVisible = false;
    bool m_isBusy = false;

    // The export job: registered (GUI thread) from its start until onExportFinished has seen it
    // end; its thread is joined there and on destruction, so it never outlives this object.
    bool m_exportRegistered = false;
    std::thread m_exportThread;
    mutable std::mutex m_exportMutex;
    int m_exportResult = 99;
    QHash<int, QString> m_exportTexts;
};

} // namespace velmora::ecs::gui
