#pragma once

#include <QGeoCoordinate>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class IChartCell;

// The plain records of manual updates and user chart objects that pass between the module and
// the chart engine's manual-update manager. Field order, widths and defaults are part of the
// contract with the engine; fields the engine sets are carried unchanged. Strings are UCS-4.
namespace MU {

// Value kinds: 1 text, 2 enumeration, 3 number, 4 date "CCYYMMDD", 5 number, 6 periodic date.
struct AttributeBase {
    int32_t code = 0;
    std::wstring name;
    int32_t valueKind = 0;
    bool listed = false;

    AttributeBase() = default;
    AttributeBase(const AttributeBase&) = default;
    AttributeBase(AttributeBase&&) = default;
    AttributeBase& operator=(const AttributeBase&) = default;
    AttributeBase& operator=(AttributeBase&&) = default;
    virtual ~AttributeBase() = default;
};

// One attribute of an object-class template.
struct AttributeDescription : AttributeBase {
    bool readOnly = false;
    bool mandatory = false;
    std::vector<std::pair<std::wstring, int32_t>> enumValues; // text shown, code stored
    QVariant defaultValue;
    int32_t engineValue = 0;
};

// One attribute of a stored or edited feature; a listed one holds a QVariantList.
struct AttributeObject : AttributeBase {
    QVariant value;
};

// Operation: 0 added, 1 deleted, 2 to 4 changed, 5 none (every record the module creates).
struct FeatureBase {
    uint32_t code = 0;
    std::wstring className;
    std::vector<AttributeObject> attributes;
    int32_t operation = 5;
    int32_t engineReference = -1;
    int32_t featureId = 0; // 0: never stored
    int64_t engineValueA = 0;
    int64_t engineValueB = 0;
};

// Geometry types: 0 none, 1 point, 3 line, 4 area (no closing point), 18 circle, 100 3D point.
struct GeometryObject {
    int32_t type = 0;
    std::vector<QGeoCoordinate> points;
    double radius = 0.0; // nautical miles
    double parameter = 0.0;
    int32_t depthPointIndex = 0;
};

struct FeatureTemplateBase {
    int64_t code = 0;
    std::wstring className;
    std::vector<AttributeDescription> defaultAttributes;
    std::vector<AttributeDescription> additionalAttributes;
};

struct SlaveTemplateObject : FeatureTemplateBase {
    bool singleInstance = false;
};

struct SlaveObject : FeatureBase {
    // A new slave of the template's class with the template's default attributes.
    static SlaveObject createDefaultSlave(const SlaveTemplateObject& slaveTemplate)
    {
        SlaveObject slave;
        slave.className = slaveTemplate.className;
        slave.code = static_cast<uint32_t>(static_cast<uint64_t>(slaveTemplate.code) & 0xFFFFFFFFu);
        for (const AttributeDescription& description : slaveTemplate.defaultAttributes) {
            AttributeObject attribute;
            attribute.code = description.code;
            attribute.name = description.name;
            attribute.valueKind = description.valueKind;
            attribute.listed = description.listed;
            attribute.value = description.defaultValue;
            slave.attributes.push_back(std::move(attribute));
        }
        return slave;
    }
};

struct MasterObject : FeatureBase {
    std::shared_ptr<IChartCell> cell;
    std::wstring themeName;
    GeometryObject geometry;
    std::vector<SlaveObject> slaves;
    uint64_t operationTime = 0; // milliseconds since 1970-01-01 UTC
    bool visible = false;
};

struct MasterTemplateObject : FeatureTemplateBase {
    std::wstring engineText;
    std::vector<int32_t> geometryTypes; // the first is the type of a new object
    std::vector<SlaveTemplateObject> singleSlaveTemplates;
    std::vector<SlaveTemplateObject> slaveTemplates;
};

} // namespace MU
