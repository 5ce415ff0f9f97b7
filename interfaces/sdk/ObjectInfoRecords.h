#pragma once

#include <QGeoCoordinate>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class IChartCell;
class IChartObject;

struct ObjectInspectorFeatureAttribute {
    std::wstring name, value, filePath;
    int32_t presentationKind = 0; // 1 text file, 2..5 picture, 6 panel values
    int32_t measureKind = 0;      // 2 height, 3 depth
    int32_t unitCode = 0;         // 0..44
};

struct ObjectInspectorFeature {
    std::shared_ptr<void> context;
    std::shared_ptr<IChartObject> object;
    std::wstring name, alias;
    std::vector<ObjectInspectorFeatureAttribute> attributes;
    std::map<std::wstring, std::vector<ObjectInspectorFeature>> slaves;
};

struct ObjectInspectorInfo {
    QGeoCoordinate position;
    std::vector<std::shared_ptr<IChartCell>> cells;
    std::vector<ObjectInspectorFeature> features;
};
