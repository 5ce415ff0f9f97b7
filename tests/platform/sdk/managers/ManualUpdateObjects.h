/*
 * Builds chart objects filled with values that are easy to lose in storage, and compares two such
 * objects field by field. A test makes an object with the builder, passes it through a store,
 * builds it again from the same geometry type and seed, and compares the two. The builder is
 * deterministic, so the expected object never has to be kept. Numbers are compared exactly,
 * without a tolerance, so rounding on the way counts as a failure.
 */
#pragma once

#include <QVariantList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/IChartCell.h"
#include "sdk/ManualUpdateRecords.h"

namespace mu_test {

// The value arrives through QVariant's implicit conversions, so the type of the argument is kept:
// 2, 5u and a qlonglong make three different user types, and expectSameAttributes tells them
// apart.
inline MU::AttributeObject attribute(int32_t code, const std::wstring& name, int32_t kind, bool listed, QVariant value)
{
    MU::AttributeObject a;
    a.code = code;
    a.name = name;
    a.valueKind = kind;
    a.listed = listed;
    a.value = value;
    return a;
}

// A user-chart object of the given geometry with an attribute of every value kind, a listed
// one, two slaves, engine-carried values and names in Cyrillic and beyond the BMP.
inline MU::MasterObject richObject(int32_t geometryType, int seed)
{
    MU::MasterObject o;
    o.code = 32000u + static_cast<uint32_t>(seed);
    // The character beyond the BMP takes two units where wchar_t is 16 bits wide and one where it
    // is 32, so a conversion that handles single units would damage it.
    o.className = L"Буй \U0001F6A2 " + std::to_wstring(seed);
    o.themeName = L"Mariners Objects";
    o.engineReference = 40 + seed;
    // Above 32 bits, so a narrowing to int32_t on the way would lose the high part.
    o.engineValueA = (int64_t(1) << 40) + seed;
    o.engineValueB = -7 - seed;
    // Even seeds are visible and odd ones hidden; tests that need one or the other can rely on the
    // seed or set the flag themselves.
    o.visible = seed % 2 == 0;
    o.geometry.type = geometryType;
    o.geometry.parameter = 0.25 * seed;
    // Outside type 100 this is just the seed, which may lie beyond the last point.
    o.geometry.depthPointIndex = geometryType == 100 ? 0 : seed;
    switch (geometryType) {
    case 3:
        o.geometry.points = {QGeoCoordinate(59.9, 10.7), QGeoCoordinate(59.91, 10.72), QGeoCoordinate(59.905, 10.75)};
        break;
    case 4:
        o.geometry.points = {QGeoCoordinate(59.88, 10.70), QGeoCoordinate(59.89, 10.70), QGeoCoordinate(59.89, 10.72)};
        break;
    case 18:
        o.geometry.points = {QGeoCoordinate(59.87, 10.71)};
        o.geometry.radius = 0.3;
        break;
    case 100:
        o.geometry.points = {QGeoCoordinate(59.86, 10.69, 12.5)};
        break;
    default:
        // The longitude has 13 decimals, so writing it with fewer digits fails the exact
        // comparison. The latitude moves by 0.0001 degree per seed to keep objects apart.
        o.geometry.points = {QGeoCoordinate(59.885 + seed * 1e-4, 10.7123456789012)};
        break;
    }
    // The value kind does not fix the type of the variant: kind 1 holds both a text and a bool,
    // and kind 3 both a number and an invalid variant. Both have to survive as they are.
    o.attributes = {
        attribute(102, L"Information", 1, false, QString::fromUtf8("Затонувшее судно \xF0\x9F\x8C\x8A")),
        attribute(75, L"Colour", 2, true, QVariantList{3, 1, 4}),
        attribute(36, L"Category", 2, false, 2),
        attribute(179, L"Depth", 3, false, 12.75),
        attribute(87, L"Start date", 4, false, QString("20260228")),
        attribute(95, L"Height", 5, false, qlonglong(1) << 40),
        attribute(119, L"Periodic date start", 6, false, QString("--0303")),
        attribute(133, L"Empty", 3, false, QVariant()),
        attribute(134, L"Flag", 1, false, true),
    };
    MU::SlaveObject top;
    top.code = 144;
    top.className = L"TOPMAR";
    top.featureId = 9;
    top.engineReference = 3;
    top.engineValueA = 11;
    top.engineValueB = 12;
    top.operation = 2;
    top.attributes = {attribute(171, L"Topmark shape", 2, false, 5u)};
    // Operation, reference and engine values stay at their defaults here, in contrast to the first
    // slave. The empty list must also come back as a list and not as an invalid variant.
    MU::SlaveObject light;
    light.code = 75;
    light.className = L"LIGHTS";
    light.attributes = {attribute(75, L"Colour", 2, true, QVariantList{}), attribute(142, L"Signal period", 5, false, 4)};
    o.slaves = {top, light};
    return o;
}

inline void expectSameAttributes(const std::vector<MU::AttributeObject>& a, const std::vector<MU::AttributeObject>& b)
{
    // A fatal assertion leaves only this function. It keeps the loop from reading past the end of
    // b, while the caller goes on with its next check.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].code, b[i].code);
        EXPECT_EQ(a[i].name, b[i].name);
        EXPECT_EQ(a[i].valueKind, b[i].valueKind);
        EXPECT_EQ(a[i].listed, b[i].listed);
        // The type is checked separately because QVariant can compare equal across numeric types,
        // as with 5 and 5u.
        EXPECT_EQ(a[i].value.userType(), b[i].value.userType()) << QString::fromStdWString(a[i].name).toStdString();
        EXPECT_EQ(a[i].value, b[i].value) << QString::fromStdWString(a[i].name).toStdString();
    }
}

// Every field but the cell, which the store gives; the caller checks that.
inline void expectSameObject(const MU::MasterObject& a, const MU::MasterObject& b)
{
    // Ids and times are included, so when one side has not been through a store, copy those two
    // fields from the stored object first.
    EXPECT_EQ(a.code, b.code);
    EXPECT_EQ(a.className, b.className);
    EXPECT_EQ(a.themeName, b.themeName);
    EXPECT_EQ(a.operation, b.operation);
    EXPECT_EQ(a.engineReference, b.engineReference);
    EXPECT_EQ(a.featureId, b.featureId);
    EXPECT_EQ(a.engineValueA, b.engineValueA);
    EXPECT_EQ(a.engineValueB, b.engineValueB);
    EXPECT_EQ(a.operationTime, b.operationTime);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.geometry.type, b.geometry.type);
    EXPECT_EQ(a.geometry.radius, b.geometry.radius);
    EXPECT_EQ(a.geometry.parameter, b.geometry.parameter);
    EXPECT_EQ(a.geometry.depthPointIndex, b.geometry.depthPointIndex);
    ASSERT_EQ(a.geometry.points.size(), b.geometry.points.size());
    for (size_t i = 0; i < a.geometry.points.size(); ++i) {
        EXPECT_EQ(a.geometry.points[i].latitude(), b.geometry.points[i].latitude());
        EXPECT_EQ(a.geometry.points[i].longitude(), b.geometry.points[i].longitude());
        // A coordinate made from latitude and longitude alone has a NaN altitude, and NaN never
        // equals itself. First both sides must agree on having an altitude, then the numbers are
        // compared.
        EXPECT_EQ(std::isnan(a.geometry.points[i].altitude()), std::isnan(b.geometry.points[i].altitude()));
        if (!std::isnan(a.geometry.points[i].altitude())) {
            EXPECT_EQ(a.geometry.points[i].altitude(), b.geometry.points[i].altitude());
        }
    }
    expectSameAttributes(a.attributes, b.attributes);
    // Slaves are matched by index, so a change of order counts as a difference.
    ASSERT_EQ(a.slaves.size(), b.slaves.size());
    for (size_t i = 0; i < a.slaves.size(); ++i) {
        EXPECT_EQ(a.slaves[i].code, b.slaves[i].code);
        EXPECT_EQ(a.slaves[i].className, b.slaves[i].className);
        EXPECT_EQ(a.slaves[i].operation, b.slaves[i].operation);
        EXPECT_EQ(a.slaves[i].engineReference, b.slaves[i].engineReference);
        EXPECT_EQ(a.slaves[i].featureId, b.slaves[i].featureId);
        EXPECT_EQ(a.slaves[i].engineValueA, b.slaves[i].engineValueA);
        EXPECT_EQ(a.slaves[i].engineValueB, b.slaves[i].engineValueB);
        expectSameAttributes(a.slaves[i].attributes, b.slaves[i].attributes);
    }
}

} // namespace mu_test
