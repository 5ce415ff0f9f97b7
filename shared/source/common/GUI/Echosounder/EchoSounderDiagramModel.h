#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "Clients/IEchoSounderDiagramClient.h"
#include "GUI/Charts/IChartModel.h"
#include "Settings/EchoSettings.h"
#include "sensors/SensorType.h"
#include "utils/BurstCall.h"

namespace velmora::bam {
class IAlertKey;
}

namespace velmora::ecs::utils {
class TimeSource;
}

namespace velmora::ecs::gui {

// The echo-sounder panel's model: the depth sentences of the echo sounder in use converted to
// the three depth references, 15 minutes of history per sentence, the depths of the echogram's
// warning lines, the plot queries of the echogram and the five echo-sounder depth alerts.
//
// Lives on the GUI thread. Samples, the temperature and sensor deletions arrive on the
// dispatcher's thread and are handed to the GUI thread, so the histories, the alert keys and
// the properties are only ever touched there.
class EchoSounderDiagramModel : public IChartModel, public IEchoSounderDiagramClient {
    Q_OBJECT
    Q_PROPERTY(double controlDepth READ controlDepth WRITE setControlDepth NOTIFY controlDepthChanged)
    Q_PROPERTY(bool safetyContourEnabled READ safetyContourEnabled WRITE setSafetyContourEnabled NOTIFY
                   safetyContourEnabledChanged)
    Q_PROPERTY(bool clearenceEnabled READ clearenceEnabled WRITE setClearenceEnabled NOTIFY clearenceEnabledChanged)
    Q_PROPERTY(bool controlDepthEnabled READ controlDepthEnabled WRITE setControlDepthEnabled NOTIFY
                   controlDepthEnabledChanged)
    Q_PROPERTY(int calculateSentence READ calculateSentence WRITE setCalculateSentence NOTIFY calculateSentenceChanged)
    Q_PROPERTY(int depthType READ depthType WRITE setDepthType NOTIFY depthTypeChanged)
    Q_PROPERTY(double ze READ ze WRITE setZe NOTIFY zeChanged)
    Q_PROPERTY(double zk READ zk WRITE setZk NOTIFY zkChanged)
    Q_PROPERTY(double clearenceLineDepth READ clearenceLineDepth WRITE setClearenceLineDepth NOTIFY
                   clearenceLineDepthChanged)
    Q_PROPERTY(double safetyContourLineDepth READ safetyContourLineDepth WRITE setSafetyContourLineDepth NOTIFY
                   safetyContourLineDepthChanged)
    Q_PROPERTY(double controlLineDepth READ controlLineDepth WRITE setControlLineDepth NOTIFY controlLineDepthChanged)
    Q_PROPERTY(double zt READ zt WRITE setZt NOTIFY ztChanged)
    Q_PROPERTY(double zl READ zl WRITE setZl NOTIFY zlChanged)
    Q_PROPERTY(double zv READ zv WRITE setZv NOTIFY zvChanged)
    Q_PROPERTY(double zo READ zo WRITE setZo NOTIFY zoChanged)
    Q_PROPERTY(bool isActiveEcho READ isActiveEcho WRITE setIsActiveEcho NOTIFY isActiveEchoChanged)
    Q_PROPERTY(double temperature READ temperature WRITE setTemperature NOTIFY temperatureChanged)
    Q_PROPERTY(double currentDepth READ currentDepth WRITE setCurrentDepth NOTIFY currentDepthChanged)

public:
    // The history kept per sentence, in milliseconds.
    static constexpr int64_t kHistoryMs = 900000;

    // One received sentence with its depths in the three references, in metres.
    struct Sample {
        double belowTransducer = std::numeric_limits<double>::quiet_NaN();
        double belowSurface = std::numeric_limits<double>::quiet_NaN();
        double belowKeel = std::numeric_limits<double>::quiet_NaN();
        double offset = std::numeric_limits<double>::quiet_NaN();   // DPT only
        double maxRange = std::numeric_limits<double>::quiet_NaN(); // DPT only
        int64_t time = 0; // ms since the epoch
    };

    explicit EchoSounderDiagramModel(QObject* parent = nullptr);
    ~EchoSounderDiagramModel() override;

    // Where the sample stamps and the plot's "now" come from; the system clock by default.
    // The source must outlive the model.
    void setTimeSource(utils::TimeSource* source);

    // Connects the settings reactions and computes the line depths (scenes ready).
    void initialize();
    void initializeEchoSettings();

    // From the sensor processing, on any thread.
    void addDbtPoint(double metres, double feet, double fathoms) override;
    void addDptPoint(double depth, double offset, double maxRange) override;

    // IChartModel
    ChartSeriesList getPointsLists() const override;
    QStringList getLabelsX() const override;
    QStringList getLabelsY() const override;
    bool getIntervalX(double& min, double& max) override;
    bool getIntervalY(double& min, double& max) override;
    bool getGradationX(double& step, double& origin, bool& enabled) override;
    bool getGradationY(double& step, double& origin, bool& enabled) override;
    bool getAxesPosition(double& horizontalAxisY, double& verticalAxisX) override;

    void calcCurrentDepth();
    // The depth below the transducer of the last DBT sample.
    double getDepthFromVibrator() const;
    // On every depth sample, DBT or DPT, against the chosen sentence's latest sample.
    void calcAlerts();
    void terminateAlerts();

    const std::deque<Sample>& dbtHistory() const { return m_dbt; }
    const std::deque<Sample>& dptHistory() const { return m_dpt; }

    double controlDepth() const { return m_controlDepth; }
    bool safetyContourEnabled() const { return m_safetyContourEnabled; }
    bool clearenceEnabled() const { return m_clearenceEnabled; }
    bool controlDepthEnabled() const { return m_controlDepthEnabled; }
    int calculateSentence() const { return m_calculateSentence; }
    int depthType() const { return m_depthType; }
    double ze() const { return m_ze; }
    double zk() const { return m_zk; }
    double clearenceLineDepth() const { return m_clearenceLineDepth; }
    double safetyContourLineDepth() const { return m_safetyContourLineDepth; }
    double controlLineDepth() const { return m_controlLineDepth; }
    double zt() const { return m_zt; }
    double zl() const { return m_zl; }
    double zv() const { return m_zv; }
    double zo() const { return m_zo; }
    bool isActiveEcho() const { return m_isActiveEcho; }
    double temperature() const { return m_temperature; }
    double currentDepth() const { return m_currentDepth; }

public slots:
    void setControlDepth(double value);
    void setSafetyContourEnabled(bool value);
    void setClearenceEnabled(bool value);
    void setControlDepthEnabled(bool value);
    void setCalculateSentence(int value);
    void setDepthType(int value);
    void setZe(double value);
    void setZk(double value);
    void setClearenceLineDepth(double value);
    void setSafetyContourLineDepth(double value);
    void setControlLineDepth(double value);
    void setZt(double value);
    void setZl(double value);
    void setZv(double value);
    void setZo(double value);
    // From the sensor processing (any thread) or QML.
    void setIsActiveEcho(bool value) override;
    void setTemperature(double value) override;
    void setCurrentDepth(double value);

    void setEchoSettings(settings::EchoSettings::E_EchoSettings setting, QVariant value);
    // A sensor deleted or reconfigured: without an active echo sounder the alerts go.
    // Any thread.
    void onSensorDeleted(sensors::SensorType type) override;

    void getInitData(double width, double height, double bottomInd, double depthScale, double multiplier = 1.0);
    void onDepthScaleChanged(int scale);
    void onBottomIndChanged(int bottomInd);
    void onMultiplierChanged(int multiplier);
    void onContentXChanged(int rightBorder);
    void onHeightChanged(int height);
    void onDataUpdate();
    void calcControlDepths();
    QVariantList getEchoData() const;

signals:
    void controlDepthChanged(double value);
    void safetyContourEnabledChanged(bool value);
    void clearenceEnabledChanged(bool value);
    void controlDepthEnabledChanged(bool value);
    void calculateSentenceChanged(int value);
    void depthTypeChanged(int value);
    void zeChanged(double value);
    void zkChanged(double value);
    void clearenceLineDepthChanged(double value);
    void safetyContourLineDepthChanged(double value);
    void controlLineDepthChanged(double value);
    void ztChanged();
    void zlChanged();
    void zvChanged();
    void zoChanged(double value);
    void isActiveEchoChanged(bool value);
    void temperatureChanged(double value);
    void currentDepthChanged(double value);
    void depthFromSensorChanged(double depth);

private:
    enum AlertSlot { MinimalClearance = 0, ClearanceApproach, SafetyDepth, ControlDepth, OffsetDifference, AlertCount };

    // On the GUI thread at once when nothing waits; otherwise behind what waits, all of a burst
    // run in their order by one call on the GUI thread (every depth point counts for the alerts).
    void runOnGuiThread(std::function<void()> call);
    void runWaitingCalls();
    void applyDbt(double metres, double feet, double fathoms);
    void applyDpt(double depth, double offset, double maxRange);
    void append(std::deque<Sample>& history, const Sample& sample);
    Sample makeSample(double belowTransducer) const;
    void loadEchoParameters();
    void updateZo();
    int64_t nowMs() const;
    void emitAllPlotSignals();
    const Sample* latest(bool dbt) const;
    std::shared_ptr<bam::IAlertKey> key(AlertSlot slot);

    utils::TimeSource* m_time = nullptr;
    std::mutex m_waitingMutex;
    std::vector<std::function<void()>> m_waiting;
    // An echo sounder sends a few depths a second; a replay or a faulty talker may send
    // thousands. The diagram and its alerts then take the waiting samples, all of them, at most
    // 20 times a second.
    utils::BurstCall m_burst{this, [this] { runWaitingCalls(); }, 50};
    std::deque<Sample> m_dbt;
    std::deque<Sample> m_dpt;
    std::shared_ptr<bam::IAlertKey> m_keys[AlertCount];

    double m_controlDepth;
    bool m_safetyContourEnabled = false;
    bool m_clearenceEnabled = false;
    bool m_controlDepthEnabled = false;
    int m_calculateSentence = 0;
    int m_depthType = 0;
    double m_ze;
    double m_zk;
    double m_clearenceLineDepth;
    double m_safetyContourLineDepth;
    double m_controlLineDepth = -9000.0;
    double m_zt;
    double m_zl;
    double m_zv;
    double m_zo;
    bool m_isActiveEcho = false;
    double m_temperature;
    double m_currentDepth;

    double m_width = 0.0;
    double m_rightBorder = 0.0;
    double m_height = 0.0;
    double m_bottomInd = 0.0;
    double m_depthScale = 0.0;
    double m_multiplier = 0.0;
    QStringList m_labelsX;
    QStringList m_labelsY;
};

} // namespace velmora::ecs::gui
