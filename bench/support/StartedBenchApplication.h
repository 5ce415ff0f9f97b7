#pragma once

#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "SdkWrapperStandIn.h"
#include "dispatcher/DispatcherStandIn.h"
#include "logger/LoggerStandIn.h"

// The module's application started once for a benchmark run, over the dispatcher and chart-
// engine stand-ins in a configuration root of its own, with a logger that keeps nothing. The
// benchmark installs its other modules on App, then calls start().
class StartedBenchApplication {
public:
    StartedBenchApplication();
    virtual ~StartedBenchApplication() = default;

    // Initialises App and runs the event loop until the chart scenes are ready.
    bool start();
    // Releases App and lets its deferred deletions run, before the stand-ins go.
    static void release();

    QTemporaryDir root;
    std::shared_ptr<platform::DispatcherStandIn> dispatcher = std::make_shared<platform::DispatcherStandIn>();
    std::shared_ptr<platform::SdkWrapperStandIn> sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
    // Whether start() saw the chart scenes ready.
    bool ready = false;

private:
    class SilentLogger : public platform::LoggerStandIn {
    public:
        void log(velmora::logger::LogSeverity, const std::string&) override {}
    };

    std::shared_ptr<SilentLogger> m_logger = std::make_shared<SilentLogger>();
};
