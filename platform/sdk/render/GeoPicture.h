#pragma once

#include <QGeoCoordinate>
#include <QString>

#include <vector>

namespace platform {

// What a layer wants drawn, in geographic coordinates, with colours by role so that the
// palette decides the actual colours. Layers fill one while the scene takes its snapshot.
struct GeoPicture {
    enum class Role {
        Marker,
        Erbl,
        Tool,
        Track,
        Alert,
        EventMark,
        Waterpost,
        CellBoundary,
        Edit,
        Sar,
        Observation,
        Target,
        DistressTarget,
        Rendezvous,
        RadarOverlay,
        Hazard,
        Highlight,
        Route,
        ManualUpdate
    };
    enum class Shape { Circle, Square, Triangle, Cross, Diamond, Flag };

    struct Polyline {
        std::vector<QGeoCoordinate> points;
        Role role = Role::Tool;
        double width = 2.0;
        bool dashed = false;
        bool closed = false;
    };
    struct Area {
        std::vector<std::vector<QGeoCoordinate>> rings;
        Role role = Role::Tool;
        int fillAlpha = 60; // 0..255
    };
    struct Mark {
        QGeoCoordinate position;
        Shape shape = Shape::Circle;
        Role role = Role::Marker;
        double size = 10.0; // pixels
        QString text;
    };
    struct Text {
        QGeoCoordinate position;
        QString text;
        Role role = Role::Tool;
    };

    std::vector<Area> areas;
    std::vector<Polyline> lines;
    std::vector<Mark> marks;
    std::vector<Text> texts;

    bool isEmpty() const { return areas.empty() && lines.empty() && marks.empty() && texts.empty(); }
};

} // namespace platform
