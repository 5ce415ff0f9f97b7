#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "sdk/ChartDataRecords.h"

// One chart cell. Attribute ids: see sdk/Codes.h (CellAttribute).
class IChartCell {
public:
    virtual ~IChartCell() = default;
    virtual bool isEqual(const std::shared_ptr<IChartCell>& other) const = 0;
    virtual bool getName(QString& name) const = 0;
    virtual bool getDatasetName(QString& name) const = 0;
    virtual bool getAttribute(int id, QVariant& value) const = 0;
    virtual bool isOutOfDate(bool& outOfDate) const = 0;
    // 1: counted for "better scale".
    virtual int getKind() const = 0;
    virtual bool isVisible() const = 0;
    // status 0 none, 1 up to date, 2 outdated, 3 withdrawn
    virtual bool getActuality(int& status, int64_t atMs) const = 0;
    virtual bool getUpdateHistory(int64_t fromMs, int64_t toMs, std::vector<DatasetUpdateInfo>& out) const = 0;

    // Typed read: false when the attribute is missing or does not convert.
    template <class T>
    bool getAttributeValueT(int id, T& out) const
    {
        try {
            QVariant value;
            if (!getAttribute(id, value) || !value.isValid() || !value.canConvert<T>()) {
                return false;
            }
            out = value.value<T>();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
};
