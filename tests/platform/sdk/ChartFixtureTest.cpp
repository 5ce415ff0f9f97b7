/*
 * Checks ChartFixture from two sides: what the built-in harbour fixture offers through its cells
 * and features, and which JSON texts fromJson turns down. The harbour tests rely on the order of
 * its cells, taking the one at index 1 as their subject. The refusal test starts from one good
 * cell and spoils a single thing per row, so that the reason given can be tied to that fault.
 */
#include <gtest/gtest.h>

#include "chart/ChartFixture.h"

namespace {

using platform::ChartFixture;

TEST(ChartFixture, TheHarbourFixtureHoldsOneOfEachKind)
{
    const auto fixture = ChartFixture::harbourFixture();
    ASSERT_EQ(fixture->cells().size(), 3u);
    // Being a set, it holds a class once however many features share it, so count() below gives 1
    // for present and 0 for missing.
    std::set<QString> classes;
    for (const auto& feature : fixture->features()) {
        classes.insert(feature->data().acronym);
        std::shared_ptr<IChartCell> cell;
        EXPECT_TRUE(feature->getCell(cell));
    }
    for (const char* cls : {"LNDARE", "COALNE", "DEPARE", "DEPCNT", "SOUNDG", "BOYLAT", "BOYCAR", "LIGHTS", "UWTROC",
                            "WRECKS", "OBSTRN", "FAIRWY", "M_QUAL", "LNDMRK", "SLCONS"}) {
        EXPECT_EQ(classes.count(cls), 1u) << cls;
    }
    EXPECT_TRUE(fixture->defaultCentre().isValid());
    // The scale depends on the name asked for: "main" has a positive one, "radar" exactly zero.
    EXPECT_GT(fixture->defaultScale("main"), 0.0);
    EXPECT_EQ(fixture->defaultScale("radar"), 0.0);
}

TEST(ChartFixture, AreasKeepTheirHoles)
{
    const auto fixture = ChartFixture::harbourFixture();
    // The island lies in the 10-20 m band: inside the band's outer ring, outside the area.
    const QGeoCoordinate island(59.8725, 10.6535);
    int landHits = 0, depthHits = 0;
    for (const auto& feature : fixture->features()) {
        // Only features of this one cell are counted, so a feature of another cell over the same
        // point cannot change the sums.
        if (feature->data().cell->isEqual(fixture->cells()[1]) && feature->contains(island.latitude(), island.longitude())) {
            // The comparison adds 1 or 0.
            landHits += feature->data().acronym == "LNDARE";
            depthHits += feature->data().acronym == "DEPARE";
        }
    }
    EXPECT_EQ(landHits, 1);
    // Would be 1 if contains() looked at the band's outer ring alone and took no notice of the
    // hole.
    EXPECT_EQ(depthHits, 0);
}

TEST(ChartFixture, RefusesBrokenFixturesWithAReason)
{
    struct Case {
        const char* json;
        // A piece of the expected message, not the whole of it.
        const char* reason;
    };
    const char* cell = R"({"name": "A", "dataset": "D", "bbox": [0, 0, 1, 1], "scale": 10000})";
    // The same good cell two times, refused for its repeated name. The string has to outlive
    // `cases`, which keeps only its c_str() pointer.
    const std::string twice = std::string(R"({"cells": [)") + cell + "," + cell + "]}";
    // A bbox runs south, west, north, east, so [1, 0, 0, 1] has its south above its north and is
    // empty, while [0, 0, 1] is one number short.
    const Case cases[] = {
        {"[1, 2]", "top level"},
        {"{", ""},
        {R"({"cells": [{"name": "A", "dataset": "D", "bbox": [0, 0, 1], "scale": 1}]})", "bbox"},
        {R"({"cells": [{"name": "A", "dataset": "D", "bbox": [1, 0, 0, 1], "scale": 1}]})", "empty bbox"},
        {R"({"cells": [{"name": "A", "dataset": "D", "bbox": [0, 0, 1, 1]}]})", "compilation scale"},
        {R"({"cells": [{"name": "A", "dataset": "D", "bbox": [0, 0, 1, 1], "scale": 1, "issued": "1.2.2024"}]})", "date"},
        {twice.c_str(), "twice"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(ChartFixture::fromJson(c.json, error), nullptr) << c.json;
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
    // The features array is left open here; each row supplies one feature and the loop closes the
    // array and the object. As cell "A" is good, a refusal comes from the feature.
    const std::string withCell = std::string(R"({"cells": [)") + cell + R"(], "features": [)";
    // Points are latitude first, so 95 in [95, 0.5] is beyond the pole. The area row has two
    // vertices where a ring needs three, and the last row lacks an id.
    const Case features[] = {
        {R"({"id": 1, "cell": "A", "class": "NOPE", "point": [0.5, 0.5]})", "unknown object class"},
        {R"({"id": 1, "cell": "B", "class": "BOYLAT", "point": [0.5, 0.5]})", "unknown cell"},
        {R"({"id": 1, "cell": "A", "class": "BOYLAT"})", "no geometry"},
        {R"({"id": 1, "cell": "A", "class": "DEPARE", "area": [[[0, 0], [1, 1]]]})", "three vertices"},
        {R"({"id": 1, "cell": "A", "class": "BOYLAT", "point": [95, 0.5]})", "bad point"},
        {R"({"id": 1, "cell": "A", "class": "BOYLAT", "point": [0.5, 0.5], "attributes": {"NOPE": 1}})", "unknown attribute"},
        {R"({"id": 1, "cell": "A", "class": "BOYLAT", "point": [0.5, 0.5], "group": "g.1"})", "unknown display group"},
        {R"({"cell": "A", "class": "BOYLAT", "point": [0.5, 0.5]})", "unique id"},
    };
    for (const auto& c : features) {
        QString error;
        const std::string json = withCell + c.json + "]}";
        EXPECT_EQ(ChartFixture::fromJson(QByteArray::fromStdString(json), error), nullptr) << c.json;
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    }
}

TEST(ChartFixture, CellAttributesAndActuality)
{
    const auto fixture = ChartFixture::harbourFixture();
    const auto& approach = fixture->cells()[1];
    QVariant value;
    // Cell attributes are asked for by number. ASSERT stops the test before a value that was not
    // filled in is read.
    ASSERT_TRUE(approach->getAttribute(33, value));
    EXPECT_DOUBLE_EQ(value.toDouble(), 45000.0);
    ASSERT_TRUE(approach->getAttribute(6, value));
    EXPECT_EQ(value.toUInt(), 3u);
    double south = 0;
    // Fills a double directly instead of going through a QVariant.
    EXPECT_TRUE(approach->getAttributeValueT(41, south));
    EXPECT_DOUBLE_EQ(south, 59.82);
    // An unknown number is answered with false.
    EXPECT_FALSE(approach->getAttribute(12345, value));
    // Neither of the two answers expected below, so a status left unwritten would show.
    int status = -1;
    // The answer depends on the moment passed in, not on today's date: 0 for the start of 2020, 1
    // for the start of 2025. The dates are in UTC so that the time zone of the machine does not
    // shift them.
    ASSERT_TRUE(approach->getActuality(status, QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()));
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(approach->getActuality(status, QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()));
    EXPECT_EQ(status, 1);
    std::vector<DatasetUpdateInfo> history;
    // The span from the epoch to 1 July 2024 takes in a single update, number 1.
    ASSERT_TRUE(approach->getUpdateHistory(0, QDateTime(QDate(2024, 7, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(), history));
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].updateNumber, 1u);
}

} // namespace
