#pragma once

#include <QString>
#include <QStringList>

#include <set>
#include <string>

namespace platform {

struct HostOptions {
    // Module names to leave unregistered: logger, dispatcher, chart-engine, app-settings,
    // alert-manager, markers, routes, sensors, sync, logbook, navtex, radar, bridge.
    std::set<std::string> without;
    QString configRoot;       // empty: a temporary directory
    QString scenario;         // simulated voyage fed through the sensor manager
    QString replay;           // captured NMEA log played through the sensor manager
    double replaySpeed = 1.0; // the log's own pace times this; 0 as fast as possible
    QString screenshot;       // PNG written just before quitting
    double quitAfterSeconds = -1.0;
    QString modulePath;       // empty: the module built with the host
    bool logToStderr = true;
    bool publishPluginReady = false;
    QString routesDb;         // "postgresql://[user@]host[:port]/dbname"; empty: SQLite under the root
    QString seedRoute;        // an RTZ file put into the routes store at start unless it holds it already
    QString ownSfi;           // this station's SFI in the ship network; empty: the stand-in's
    QString peerSocket;       // local socket on which this station's sensor manager hears its peers
    QStringList linkPeers;    // "<SFI>=<socket>": stations in other processes, reached over their sockets
    QString driver;           // a QML file created in the main window's context once it is shown
    double radarReportMs = 1000; // the radar module's monitoring rounds; 0 as fast as it can
    int bridgePeers = 1;                   // other consoles on the bridge: "WS2", "WS3", ...
    double bridgeMasterAfterSeconds = 3.0; // this console becomes master then; negative: never
};

} // namespace platform
