/*
 * Runs a marker store on a temporary directory of its own in each test and checks what it refuses
 * and what it keeps. One test mixes refused writes with a call told to fail, then counts the
 * calls; the other plants a damaged file, starts a store over it and reads the result back through
 * a second store.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "markers/MarkersStandIn.h"

using platform::MarkersStandIn;
using Op = MarkersStandIn::Operation;

namespace {

Marker marker(int index, double lat, double lon)
{
    Marker m;
    m.index = index;
    m.position = QGeoCoordinate(lat, lon);
    return m;
}

TEST(MarkersStandIn, RefusesDuplicatesAndUnknownIndexesAndChangesNothingThen)
{
    QTemporaryDir dir;
    auto db = std::make_shared<MarkersStandIn>(dir.path());
    ASSERT_TRUE(db->insertMarker(marker(1, 10, 20)));
    struct Case {
        const char* what;
        bool answer;
    };
    // The calls run here, in list order, while the table is built; the loop only looks at their
    // answers.
    const Case cases[] = {{"duplicate insert", db->insertMarker(marker(1, 11, 21))},
                          {"insert without a position", db->insertMarker(Marker{})},
                          {"update of an unknown index", db->updateMarker(marker(2, 11, 21))},
                          {"delete of an unknown index", db->deleteMarker(2)}};
    for (const Case& c : cases) {
        EXPECT_FALSE(c.answer) << c.what;
    }
    std::vector<Marker> all;
    ASSERT_TRUE(db->getAllMarkers(all));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_DOUBLE_EQ(all[0].position.latitude(), 10.0);

    db->failNext(Op::Update);
    EXPECT_FALSE(db->updateMarker(marker(1, 12, 22)));
    EXPECT_TRUE(db->updateMarker(marker(1, 12, 22))) << "only the next call fails";
    // Three calls: the unknown index, the forced failure and the success, so failed updates count
    // as well.
    EXPECT_EQ(db->calls(Op::Update), 3);
}

TEST(MarkersStandIn, AFileThatCannotBeReadIsKeptAsideAndANewOneStarts)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/" + MarkersStandIn::kFileName;
    {
        // The block closes the file, so the cut-off JSON is on disk before the store starts.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[{\"index\": 1, \"latitude\": 10");
    }
    MarkersStandIn db(dir.path());
    std::vector<Marker> all;
    ASSERT_TRUE(db.getAllMarkers(all));
    EXPECT_TRUE(all.empty());
    EXPECT_TRUE(QFileInfo::exists(path + ".bad"));
    ASSERT_TRUE(db.insertMarker(marker(3, -45.5, 170.25)));
    // The first store is still alive, so the insert itself must have written the file.
    MarkersStandIn again(dir.path());
    ASSERT_TRUE(again.getAllMarkers(all));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].index, 3);
    EXPECT_DOUBLE_EQ(all[0].position.longitude(), 170.25);
}

} // namespace
