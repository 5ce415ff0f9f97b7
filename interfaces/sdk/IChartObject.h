#pragma once

#include <QGeoCoordinate>
#include <QVariant>

#include <exception>
#include <memory>
#include <vector>

class IChartCell;
class ITarget;

// A chart feature or an object of one of the module's layers.
class IChartObject {
public:
    virtual ~IChartObject() = default;
    virtual bool getGroup(int& group) const = 0;
    virtual bool getCode(int& code) const = 0;
    // False for objects of the module's layers (groups 1000 and 224).
    virtual bool getClassCode(int& classCode) const = 0;
    virtual bool getAttribute(int code, QVariant& value) const = 0;
    virtual bool getCoordinates(std::vector<QGeoCoordinate>& out) const = 0;
    // The same vertices as getCoordinates.
    virtual bool getPoints(std::vector<QGeoCoordinate>& out) const = 0;
    // For targets (code 52004).
    virtual bool getTarget(std::shared_ptr<ITarget>& out) const = 0;
    virtual bool getCell(std::shared_ptr<IChartCell>& out) const = 0;
    virtual bool isSameObject(const std::shared_ptr<IChartObject>& other) const = 0;
    virtual int getSortValue() const = 0;
    // 1 point, 2 line, 3 area.
    virtual int getGeometryKind() const = 0;

    // Typed read: false when the attribute is missing or does not convert.
    template <class T>
    bool getAttributeValueT(int code, T& out) const
    {
        try {
            QVariant value;
            if (!getAttribute(code, value) || !value.isValid() || !value.canConvert<T>()) {
                return false;
            }
            out = value.value<T>();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
};
