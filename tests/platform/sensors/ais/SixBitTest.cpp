/*
 * Checks the six-bit payload armour both ways: the writer packs numbers and text into a bit stream
 * and turns it into printable characters, and the reader turns the characters back into bits and
 * cuts fields out by bit offset. A payload travels with a count of fill bits, which the reader
 * drops from the end before any field is read. A read past the last real bit returns false, and a
 * value that does not fit leaves the writer not ok. The last test compares the reader with a plain
 * bit list built here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ais/SixBitReader.h"
#include "ais/SixBitWriter.h"

using platform::ais::SixBitReader;
using platform::ais::SixBitWriter;

TEST(SixBit, ArmourCoversBothCharacterRanges)
{
    // Values 0 to 39 run from '0' to 'W' and 40 to 63 from '`' to 'w'. The eight characters
    // between 'W' and '`' belong to neither range, so one subtraction cannot decode both.
    for (int v = 0; v < 64; ++v) {
        EXPECT_EQ(SixBitReader::dearmour(SixBitWriter::armourChar(v)), v) << v;
    }
    EXPECT_EQ(SixBitReader::dearmour('0'), 0);
    EXPECT_EQ(SixBitReader::dearmour('W'), 39);
    EXPECT_EQ(SixBitReader::dearmour('`'), 40);
    EXPECT_EQ(SixBitReader::dearmour('w'), 63);
    for (char c : {'X', 'Y', '_', '/', 'x', ' ', ',', '*', '\0'}) {
        EXPECT_EQ(SixBitReader::dearmour(c), -1) << int(c);
    }
}

TEST(SixBit, FillBitsShortenThePayload)
{
    // The bit count is six per character less the fill: "ww" with 2 gives 12 - 2 = 10. Fill must
    // lie in 0 to 5 and cannot exceed what was sent. A refused load counts 0 bits, even when, as
    // in "wX", a good character came first.
    struct Case {
        const char* payload;
        int fill;
        bool ok;
        size_t bits;
    } cases[] = {
        {"w", 0, true, 6},  {"w", 5, true, 1},   {"ww", 2, true, 10}, {"w", 6, false, 0},
        {"w", -1, false, 0}, {"", 0, true, 0},   {"", 1, false, 0},   {"wX", 0, false, 0},
    };
    for (const auto& c : cases) {
        SixBitReader r;
        EXPECT_EQ(r.load(c.payload, c.fill), c.ok) << c.payload << "," << c.fill;
        EXPECT_EQ(r.bitCount(), c.bits) << c.payload << "," << c.fill;
    }
}

TEST(SixBit, ReadsStopAtTheLastBitSent)
{
    SixBitReader r;
    ASSERT_TRUE(r.load("w0", 2)); // 111111 0000 (two fill bits)
    uint32_t u = 7;
    EXPECT_TRUE(r.unsignedAt(0, 6, u));
    EXPECT_EQ(u, 63u);
    // Bits 4 to 9 cross from one character into the next and end exactly on the last real bit: 11,
    // then 0000.
    EXPECT_TRUE(r.unsignedAt(4, 6, u));
    EXPECT_EQ(u, 0b110000u);
    u = 7;
    EXPECT_FALSE(r.unsignedAt(5, 6, u)); // would need a fill bit
    EXPECT_EQ(u, 7u);
    EXPECT_FALSE(r.unsignedAt(0, 33, u));
    // The largest offset plus 1 wraps to 0, so a bounds check that merely adds the two would
    // accept it.
    EXPECT_FALSE(r.unsignedAt(size_t(-1), 1, u));
    int32_t s = 0;
    EXPECT_TRUE(r.signedAt(0, 4, s));
    EXPECT_EQ(s, -1);
    EXPECT_TRUE(r.signedAt(5, 5, s)); // 10000
    EXPECT_EQ(s, -16);
    std::string text = "kept";
    // Two characters need 12 bits and 10 are there; no partial text is handed out.
    EXPECT_FALSE(r.textAt(0, 2, text));
    EXPECT_EQ(text, "kept");
}

TEST(SixBit, WriterRefusesWhatDoesNotFit)
{
    {
        // The extremes still fit: 2^10 - 1 unsigned, and -2^27 to 2^27 - 1 in 28 signed bits.
        SixBitWriter w;
        w.putUnsigned(1023, 10);
        w.putSigned(-134217728, 28);
        w.putSigned(134217727, 28);
        EXPECT_TRUE(w.ok());
        EXPECT_EQ(w.bitCount(), 66u);
    }
    struct Case {
        const char* what;
        void (*write)(SixBitWriter&);
    } cases[] = {
        {"unsigned overflow", [](SixBitWriter& w) { w.putUnsigned(1024, 10); }},
        {"negative unsigned", [](SixBitWriter& w) { w.putUnsigned(-1, 10); }},
        {"signed overflow", [](SixBitWriter& w) { w.putSigned(128, 8); }},
        {"signed underflow", [](SixBitWriter& w) { w.putSigned(-129, 8); }},
        {"text too long", [](SixBitWriter& w) { w.putText("ABCDEFGH", 7); }},
        {"character outside the set", [](SixBitWriter& w) { w.putText("A~B", 7); }},
    };
    for (const auto& c : cases) {
        SixBitWriter w;
        c.write(w);
        EXPECT_FALSE(w.ok()) << c.what;
        EXPECT_FALSE(w.error().empty()) << c.what;
    }
}

TEST(SixBit, TextRoundTripsWithoutItsPadding)
{
    SixBitWriter w;
    // Seven characters of six bits make 42 bits, hence seven armoured characters without fill.
    // Lower case comes back as upper case.
    w.putText("Sea 12", 7);
    std::string payload;
    int fill = -1;
    w.armour(payload, fill);
    EXPECT_EQ(payload.size(), 7u);
    EXPECT_EQ(fill, 0);
    SixBitReader r;
    ASSERT_TRUE(r.load(payload, fill));
    std::string text;
    ASSERT_TRUE(r.textAt(0, 7, text));
    EXPECT_EQ(text, "SEA 12");
}

// Every field of every width at every offset reads what a bit-by-bit reading of the armour
// gives, also over a payload joined from fragments and after a reader is reused.
TEST(SixBit, FieldsReadTheirBitsWhereverTheyLie)
{
    std::string armour;
    uint32_t seed = 12345;
    // The fixed seed yields the same 40 characters, 240 bits, on every run.
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1103515245u + 12345u;
        armour.push_back(SixBitWriter::armourChar(static_cast<int>((seed >> 16) & 63u)));
    }
    std::vector<int> bits;
    for (char c : armour) {
        const int v = SixBitReader::dearmour(c);
        for (int b = 5; b >= 0; --b) {
            bits.push_back((v >> b) & 1);
        }
    }
    SixBitReader whole;
    ASSERT_TRUE(whole.load("ww", 0)); // reused below, with other bits left behind
    ASSERT_TRUE(whole.load(armour, 3));
    SixBitReader joined;
    ASSERT_TRUE(joined.append(armour.substr(0, 13)));
    // The split falls after 78 bits, inside a byte; the fill is given once, at the end.
    ASSERT_TRUE(joined.append(armour.substr(13)));
    ASSERT_TRUE(joined.finish(3));
    const size_t count = bits.size() - 3;
    ASSERT_EQ(whole.bitCount(), count);
    for (const SixBitReader* r : {&whole, &joined}) {
        for (int width = 1; width <= 32; ++width) {
            for (size_t offset = 0; offset + static_cast<size_t>(width) <= count; ++offset) {
                uint32_t expected = 0;
                for (int b = 0; b < width; ++b) {
                    expected = (expected << 1) | static_cast<uint32_t>(bits[offset + static_cast<size_t>(b)]);
                }
                uint32_t got = 0;
                ASSERT_TRUE(r->unsignedAt(offset, width, got)) << offset << "," << width;
                ASSERT_EQ(got, expected) << offset << "," << width;
            }
            uint32_t past = 0;
            // One step beyond the last offset that fits: with 237 bits and width 1 this is offset
            // 237.
            EXPECT_FALSE(r->unsignedAt(count - static_cast<size_t>(width) + 1, width, past)) << width;
        }
    }
}
