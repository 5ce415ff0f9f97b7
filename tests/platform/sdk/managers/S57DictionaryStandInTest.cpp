#include <gtest/gtest.h>

#include <QString>

#include "chart/ChartFixture.h"
#include "chart/ChartObjectStandIn.h"
#include "managers/DictionariesStandIn.h"
#include "managers/S57DictionaryStandIn.h"

// Every hazard of the harbour chart is described by its class; a distance mark, whose class
// the dictionary does not hold, is not.
TEST(S57DictionaryStandIn, DescribesTheFixtureHazardsAndNotUnknownClasses)
{
    const platform::S57DictionaryStandIn dictionary;
    int hazards = 0;
    int distanceMarks = 0;
    for (const auto& object : platform::ChartFixture::harbourFixture()->features()) {
        const QString description = QString::fromStdWString(dictionary.getObjectDescription(object));
        // Carrying attribute 56004 is what makes an object count as a hazard here.
        if (object->data().attributes.count(56004) != 0) {
            ++hazards;
            EXPECT_TRUE(description.startsWith(object->data().acronym + QStringLiteral(": ")))
                << object->data().acronym.toStdString() << " gives " << description.toStdString();
        }
        if (object->data().acronym == QLatin1String("DISMAR")) {
            ++distanceMarks;
            EXPECT_TRUE(description.isEmpty()) << description.toStdString();
        }
    }
    // The expectations above sit inside conditions, so without these lower bounds a chart with no
    // matching objects would pass unnoticed.
    EXPECT_GE(hazards, 5);
    EXPECT_GE(distanceMarks, 1);
    EXPECT_TRUE(dictionary.getObjectDescription(nullptr).empty());
}

TEST(S57DictionaryStandIn, TheDictionaryCanBeMadeAbsent)
{
    platform::DictionariesStandIn dictionaries;
    EXPECT_NE(dictionaries.getS57Dictionary(), nullptr);
    // The switch makes the getter return null for this dictionary alone and can be turned back on.
    dictionaries.setS57DictionaryAvailable(false);
    EXPECT_EQ(dictionaries.getS57Dictionary(), nullptr);
    EXPECT_NE(dictionaries.getVesselDictionary(), nullptr);
    dictionaries.setS57DictionaryAvailable(true);
    EXPECT_NE(dictionaries.getS57Dictionary(), nullptr);
}
