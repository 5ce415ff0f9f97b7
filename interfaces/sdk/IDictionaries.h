#pragma once

#include <memory>
#include <string>

class IChartObject;

class IS57Dictionary {
public:
    virtual ~IS57Dictionary() = default;
    virtual bool getObjectName(const std::shared_ptr<IChartObject>& object, std::wstring& name) const = 0;
    // Empty when there is none.
    virtual std::wstring getObjectDescription(const std::shared_ptr<IChartObject>& object) const = 0;
};

class IVesselDictionary {
public:
    virtual ~IVesselDictionary() = default;
    virtual bool getEnumValueText(int attributeCode, int value, std::wstring& text) const = 0;
    // unitKind -1 none, 0 course, 1 speed, 2 degrees/min, 3 metres, 4 NM
    virtual bool getAttributeDescription(int attributeCode, std::wstring& description, int& unitKind) const = 0;
    virtual bool getAttributeValueKind(int attributeCode, std::wstring& displayName) const = 0;
};

class IDictionaries {
public:
    virtual ~IDictionaries() = default;
    virtual std::shared_ptr<IS57Dictionary> getS57Dictionary() = 0;
    virtual std::shared_ptr<IVesselDictionary> getVesselDictionary() = 0;
};
