/*
 * Checks HTMLFormatter by comparing whole documents, character by character, with strings put
 * together from small helpers for the shell, cells and bold cells. Each case fills a fresh
 * formatter through its add methods and then reads document(). The table cases cover how column
 * count, row count, row keys, headers and labels together decide what is written. A last test
 * shows that reading the document does not end the building.
 */
#include <gtest/gtest.h>

#include "GUI/Routes/HTMLFormatter.h"

namespace {

using F = HTMLFormatter;

const QString kStyle = QStringLiteral(
    "<style type=\"text/css\">body { font-family:'Courier'; font-size:12pt; font-weight:400; font-style:normal; }") +
    QString(52, ' ') + QStringLiteral("p { margin:0px 3px; text-indent:0px; font-size:12pt; }") + QString(52, ' ') +
    QStringLiteral("table, tr, td, { position: relative; page-break-inside: avoid !important; }</style>");
const QString kTable = QStringLiteral(
    "<table border=\"1\" style=\" border-color:#000000; border-style:solid; margin:0px; border-collapse:collapse;\" "
    "cellspacing=\"0\" cellpadding=\"0\">");
const QString kBold = QStringLiteral("<p style=\"font-weight:600; text-align:center;\">");

// The shell of a Plain document: the head stays empty, where a Styled one carries the style block.
QString plain(const QString& body)
{
    return "<!DOCTYPE HTML><html><head></head><body>" + body + "</body></html>";
}
QString cell(const QString& text)
{
    return "<td><p>" + text + "</p></td>";
}
QString boldCell(const QString& text)
{
    return "<td>" + kBold + text + "</p></td>";
}

TEST(HTMLFormatterTest, CssIsTheThreeRulesWithTheirSpaceRuns)
{
    EXPECT_EQ(F::kHtmlCss.size(), 311);
    // QString::count also counts overlapping matches, so a single run of 53 spaces would give 2 as
    // well. Together with the next check, which rules out a run of 53, this proves two separate
    // runs of exactly 52.
    EXPECT_EQ(F::kHtmlCss.count(QString(52, ' ')), 2);
    EXPECT_FALSE(F::kHtmlCss.contains(QString(53, ' ')));
}

// One document to build: build fills a new formatter of the given type, expected is the complete
// output, and name is printed when they differ.
struct Case {
    const char* name;
    F::FormatterType type;
    std::function<void(F&)> build;
    QString expected;
};

TEST(HTMLFormatterTest, DocumentsAreExactlyTheirPieces)
{
    // Two columns but one header and one cell: both the header row and the data row are filled up
    // to the column count with a cell of three non-breaking spaces.
    TableData twoColumns;
    twoColumns.columnCount = 2;
    twoColumns.headers = QStringList{"H"};
    twoColumns.rows.insert(0, {"a"});

    // Labels go with rows by position, not by key: the rows have keys 7 and 8, and "L0" lands on
    // the first of them. The second has no label and gets the filler. Labels also add a leading
    // blank cell to the header row.
    TableData labelled;
    labelled.title = "T";
    labelled.columnCount = 1;
    labelled.headers = QStringList{"H"};
    labelled.rowLabels = QStringList{"L0"};
    labelled.rows.insert(7, {"x"});
    labelled.rows.insert(8, {"y"});

    // Inserted as 5, 2, 9 but written in ascending key order. The row count limits how many rows
    // are written, not which keys: with 2, the rows "two" and "five" appear and "nine" is cut off.
    TableData keyed;
    keyed.columnCount = 1;
    keyed.rowCount = 2;
    keyed.rows.insert(5, {"five"});
    keyed.rows.insert(2, {"two"});
    keyed.rows.insert(9, {"nine"});

    TableData allRows = keyed;
    allRows.rowCount = 0;

    // The column count is left at its default. Neither the header nor the row is written, not even
    // as empty row tags.
    TableData noColumns;
    noColumns.title = "Empty";
    noColumns.headers = QStringList{"H"};
    noColumns.rows.insert(0, {"a"});

    TableData tooLong;
    tooLong.columnCount = 1;
    tooLong.headers = QStringList{"H", "extra"};
    tooLong.rows.insert(0, {"a", "extra"});

    // The count is taken from its low 32 bits, as a signed number.
    TableData wideCount;
    // 2^32 + 1 has 1 in its low 32 bits, so one column is written and both "extra" texts are
    // dropped.
    wideCount.columnCount = (uint64_t{1} << 32) + 1;
    wideCount.headers = QStringList{"H", "extra"};
    wideCount.rows.insert(0, {"a", "extra"});
    TableData negativeCount = wideCount;
    // All 32 low bits set read as -1 when signed. Unlike the case without columns, the header row
    // and the data row are still opened and closed, just without cells.
    negativeCount.columnCount = 0xFFFFFFFFu;

    const std::vector<Case> cases = {
        {"empty styled", F::Styled, [](F&) {},
         "<!DOCTYPE HTML><html><head>" + kStyle + "</head><body></body></html>"},
        {"empty plain", F::Plain, [](F&) {}, plain("")},
        {"header and break", F::Plain,
         [](F& f) {
             f.addHeader("A");
             f.addLineBreak();
         },
         plain(kBold + "A</p></br>")},
        {"paragraph, and a break that adds nothing", F::Plain,
         [](F& f) {
             f.addParagraph("P");
             // lineBreak() returns the tag and leaves the document alone; addLineBreak() in the
             // case above is the one that appends it.
             EXPECT_EQ(f.lineBreak(), "</br>");
         },
         plain("<p>P</p>")},
        {"two columns, one header, a short row", F::Plain, [&](F& f) { f.addTable(twoColumns); },
         plain(kTable + "<tr>" + boldCell("H") + boldCell("&nbsp;&nbsp;&nbsp;") + "</tr><tr>" + cell("a") +
               cell("&nbsp;&nbsp;&nbsp;") + "</tr></table>")},
        {"row labels, the second missing", F::Plain, [&](F& f) { f.addTable(labelled); },
         plain(kBold + "T</p>" + kTable + "<tr>" + cell("&nbsp;") + boldCell("H") + "</tr><tr>" + boldCell("L0") +
               cell("x") + "</tr><tr>" + boldCell("&nbsp;&nbsp;&nbsp;") + cell("y") + "</tr></table>")},
        {"keys 5, 2, 9 with rowCount 2", F::Plain, [&](F& f) { f.addTable(keyed); },
         plain(kTable + "<tr>" + cell("two") + "</tr><tr>" + cell("five") + "</tr></table>")},
        {"rowCount 0 writes all", F::Plain, [&](F& f) { f.addTable(allRows); },
         plain(kTable + "<tr>" + cell("two") + "</tr><tr>" + cell("five") + "</tr><tr>" + cell("nine") +
               "</tr></table>")},
        {"no columns: caption and an empty table", F::Plain, [&](F& f) { f.addTable(noColumns); },
         plain(kBold + "Empty</p>" + kTable + "</table>")},
        {"texts beyond the columns are not written", F::Plain, [&](F& f) { f.addTable(tooLong); },
         plain(kTable + "<tr>" + boldCell("H") + "</tr><tr>" + cell("a") + "</tr></table>")},
        {"a count beyond 32 bits: its low bits", F::Plain, [&](F& f) { f.addTable(wideCount); },
         plain(kTable + "<tr>" + boldCell("H") + "</tr><tr>" + cell("a") + "</tr></table>")},
        {"a count negative in its low bits: rows without cells", F::Plain, [&](F& f) { f.addTable(negativeCount); },
         plain(kTable + "<tr></tr><tr></tr></table>")},
        {"markup and markers unchanged", F::Plain,
         [](F& f) {
             f.addParagraph("a < b & c");
             // Place markers would be replaced if the text passed through a later QString::arg
             // call, so they must come out as they went in.
             f.addParagraph("%1 %2");
         },
         plain("<p>a < b & c</p><p>%1 %2</p>")},
    };
    for (const Case& c : cases) {
        F formatter(c.type);
        c.build(formatter);
        EXPECT_EQ(formatter.document(), c.expected) << c.name;
    }
}

// The closing tags must not become part of the stored body: the second document has both
// paragraphs before a single closing sequence.
TEST(HTMLFormatterTest, StaysUsableAfterTheDocument)
{
    F formatter(F::Plain);
    formatter.addParagraph("one");
    EXPECT_EQ(formatter.document(), plain("<p>one</p>"));
    formatter.addParagraph("two");
    EXPECT_EQ(formatter.document(), plain("<p>one</p><p>two</p>"));
}

} // namespace
