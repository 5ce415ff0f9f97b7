#pragma once

namespace platform {

// The operations of the routes database that a test can make fail once (failNext).
enum class RoutesDbOperation {
    GetRouteIds,
    GetRoute,
    AddRoute,
    DeleteRoute,
    ReplaceRoute,
    SetRouteCheckStatus,
    ResetAllRouteCheckStatus,
    ImportRouteFile,
    ExportRouteToMedia,
    ExportRouteFile,
    ReadRouteFile
};

} // namespace platform
