#pragma once

#include <QGeoCoordinate>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <exception>
#include <memory>

// A target shown by the engine: AIS, ARPA or a DSC radio station.
class ITarget {
public:
    virtual ~ITarget() = default;
    virtual bool isEqual(std::shared_ptr<ITarget> other) const = 0;
    // 0 AIS, 1 ARPA, 2 DSC radio station
    virtual int getType() const = 0;
    // AIS: MMSI (bit 61 synthetic, bit 62 ASM object); ARPA: the manager's id
    virtual bool getId(uint64_t& id) const = 0;
    virtual bool getPosition(QGeoCoordinate& p) const = 0;
    virtual bool getAttributeValue(int code, QVariant& value) const = 0;
    virtual bool resetPastTrack() = 0;
    virtual QString getSourceName() const = 0;

    // Typed read: false when the attribute is missing or does not convert.
    template <class T>
    bool GetAttributeValueT(int code, T& out) const
    {
        try {
            QVariant value;
            if (!getAttributeValue(code, value) || !value.isValid() || !value.canConvert<T>()) {
                return false;
            }
            out = value.value<T>();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
};
using ITargetSP = std::shared_ptr<ITarget>;

class ITargetsFilter {
public:
    virtual ~ITargetsFilter() = default;
    // True: leave the target out.
    virtual bool isFiltered(const ITargetSP& target) const = 0;
};
