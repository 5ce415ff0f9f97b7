/*
 * Feeds radar target sentences to the ARPA manager and checks the targets and sentence counts that
 * come out. The fixture gives the manager an own ship with a known position and heading, which are
 * needed to work out what a sentence leaves out, such as a position from range and bearing or the
 * reverse. The test sends one batch, then reads each target back by id through its numbered
 * attributes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SdkCallLog.h"
#include "TargetAttribute.h"
#include "managers/ArpaManagerStandIn.h"
#include "managers/OwnShipObjectStandIn.h"
#include "sdk/Codes.h"

using namespace platform;
using managers_test::attribute;

namespace {

// The own ship at 54N 10E heading 30 degrees.
class ArpaManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        own->setPosition(QGeoCoordinate(54.0, 10.0));
        own->setAttribute(52004, 30.0);
        manager->setOwnShip(own);
    }
    // The lookup result is dropped, so an id that is not found shows up only in the returned
    // pointer. Assert it before dereferencing, as the test does for 11 and 21.
    ITargetSP target(uint64_t id)
    {
        ITargetSP t;
        manager->getTargetById(id, t);
        return t;
    }
    std::shared_ptr<SdkCallLog> log = std::make_shared<SdkCallLog>();
    // Must stay below log: members are initialised in declaration order, and this initialiser
    // reads log.
    std::shared_ptr<ArpaManagerStandIn> manager = std::make_shared<ArpaManagerStandIn>(log);
    std::shared_ptr<OwnShipObjectStandIn> own = std::make_shared<OwnShipObjectStandIn>();
};

} // namespace

TEST_F(ArpaManagerTest, TtmAndTllMakeTargetsAndTtdAndTlbAreCounted)
{
    manager->processSentences("ARPA1", {
        "$RATTM,11,2.5,90.0,T,12.0,270.0,T,0.3,12.5,N,ALPHA,T,,101010,A*00",
        "$RATTM,12,1.0,60.0,R,,,T,,,N,,T,,101010,A*00",
        "$RATTM,13,2.0,90.0,T,10.0,0.0,T,1.0,3.0,K,,T,,101010,A*00",
        "$RATLL,21,5410.000,N,01005.000,E,BRAVO,101010,T,*00",
        "$RATTD,1,1,1,00000000000000000*00",
        "$RATLB,11,ALPHA*00",
        "$RATTM,,,,T,,,T,,,N,,T,,,A*00",
    });
    const ITargetSP alpha = target(11);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(attribute(alpha, 52070).toUInt(), 11u);
    EXPECT_DOUBLE_EQ(attribute(alpha, 52046).toDouble(), 2.5);
    // The sentence gives only the true bearing 90; the relative one is 90 - 30 = 60.
    EXPECT_DOUBLE_EQ(attribute(alpha, 52044).toDouble(), 90.0);
    EXPECT_DOUBLE_EQ(attribute(alpha, 52045).toDouble(), 60.0);
    EXPECT_DOUBLE_EQ(attribute(alpha, 52047).toDouble(), 0.3);
    EXPECT_DOUBLE_EQ(attribute(alpha, 52048).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(attribute(alpha, 52006).toDouble(), 12.0);
    EXPECT_EQ(attribute(alpha, 52043).toString(), "ALPHA");
    QGeoCoordinate position;
    ASSERT_TRUE(alpha->getPosition(position));
    // distanceTo gives metres, and 1852 of them make a nautical mile.
    EXPECT_NEAR(QGeoCoordinate(54.0, 10.0).distanceTo(position) / 1852.0, 2.5, 1e-6);

    // A relative bearing is turned by the heading.
    EXPECT_DOUBLE_EQ(attribute(target(12), 52044).toDouble(), 90.0);
    EXPECT_DOUBLE_EQ(attribute(target(12), 52045).toDouble(), 60.0);
    // Sentence 12 leaves this field blank, which must give an invalid value and not a zero.
    EXPECT_FALSE(attribute(target(12), 52047).isValid());
    // Kilometres become nautical miles.
    EXPECT_NEAR(attribute(target(13), 52046).toDouble(), 2.0 / 1.852, 1e-12);

    const ITargetSP bravo = target(21);
    ASSERT_TRUE(bravo);
    ASSERT_TRUE(bravo->getPosition(position));
    // 5410.000 reads as 54 degrees and 10.000 minutes, so the minutes are divided by 60.
    EXPECT_NEAR(position.latitude(), 54.0 + 10.0 / 60.0, 1e-9);
    EXPECT_NEAR(position.longitude(), 10.0 + 5.0 / 60.0, 1e-9);
    // Range worked out from the two positions: about 10 miles north and 2.9 miles east (5 minutes
    // times cos 54).
    EXPECT_NEAR(attribute(bravo, 52046).toDouble(), 10.43, 0.05);

    // The blank TTM is counted too, yet it makes no target: the four below are 11, 12, 13 and 21.
    EXPECT_EQ(manager->sentenceCount("TTM"), 4u);
    EXPECT_EQ(manager->sentenceCount("TLL"), 1u);
    EXPECT_EQ(manager->sentenceCount("TTD"), 1u);
    EXPECT_EQ(manager->sentenceCount("TLB"), 1u);
    std::vector<ITargetSP> all;
    ASSERT_TRUE(manager->getTargets(all));
    EXPECT_EQ(all.size(), 4u);
}
