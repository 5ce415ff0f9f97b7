/*
 * Collects HTML fragments in call order and joins them into one document on request. The
 * constructor builds a shell with a marker where the body belongs, the add methods append finished
 * fragments to a list, and document() puts the joined list in the marker's place. Since document()
 * works on a copy of the shell, it can be called again after more fragments are added.
 */
#include "GUI/Routes/HTMLFormatter.h"

#include <cstdint>

const QString HTMLFormatter::kHtmlBeg = QStringLiteral("<!DOCTYPE HTML><html>");
const QString HTMLFormatter::kHtmlEnd = QStringLiteral("</html>");
const QString HTMLFormatter::kHtmlHeadBeg = QStringLiteral("<head>");
const QString HTMLFormatter::kHtmlHeadEnd = QStringLiteral("</head>");
const QString HTMLFormatter::kHtmlBodyBeg = QStringLiteral("<body>");
const QString HTMLFormatter::kHtmlBodyEnd = QStringLiteral("</body>");
const QString HTMLFormatter::kHtmlPBeg = QStringLiteral("<p>");
const QString HTMLFormatter::kHtmlPBoldBeg = QStringLiteral("<p style=\"font-weight:600; text-align:center;\">");
const QString HTMLFormatter::kHtmlPEnd = QStringLiteral("</p>");
const QString HTMLFormatter::kHtmlTableBeg =
    QStringLiteral("<table border=\"1\" style=\" border-color:#000000; border-style:solid; margin:0px; "
                   "border-collapse:collapse;\" cellspacing=\"0\" cellpadding=\"0\">");
const QString HTMLFormatter::kHtmlTableEnd = QStringLiteral("</table>");
const QString HTMLFormatter::kHtmlTrBeg = QStringLiteral("<tr>");
const QString HTMLFormatter::kHtmlTrEnd = QStringLiteral("</tr>");
const QString HTMLFormatter::kHtmlTdBeg = QStringLiteral("<td>");
const QString HTMLFormatter::kHtmlTdEnd = QStringLiteral("</td>");
const QString HTMLFormatter::kHtmlBreak = QStringLiteral("</br>");
const QString HTMLFormatter::kHtmlEmptySpace = QStringLiteral("&nbsp;");
const QString HTMLFormatter::kHtmlEmptySpace3 = QStringLiteral("&nbsp;&nbsp;&nbsp;");
const QString HTMLFormatter::kFontFamilyMono = QStringLiteral("Courier");
const QString HTMLFormatter::kHtmlCssBeg = QStringLiteral("<style type=\"text/css\">");
const QString HTMLFormatter::kHtmlCssEnd = QStringLiteral("</style>");
// Three rules joined by runs of 52 spaces; the comma before the last rule's brace is part of it.
const QString HTMLFormatter::kHtmlCss =
    QStringLiteral("body { font-family:'%1'; font-size:%2pt; font-weight:400; font-style:normal; }") +
    QString(52, QLatin1Char(' ')) + QStringLiteral("p { margin:0px 3px; text-indent:0px; font-size:%3pt; }") +
    QString(52, QLatin1Char(' ')) +
    QStringLiteral("table, tr, td, { position: relative; page-break-inside: avoid !important; }");

namespace {

// The style sheet uses the same placeholder, but the constructor fills that one before the shell
// is joined, so the first marker in the shell is the body's.
const QString kBodyMarker = QStringLiteral("%1");

QString htmlCell(const QString& text, bool bold)
{
    return HTMLFormatter::kHtmlTdBeg + (bold ? HTMLFormatter::kHtmlPBoldBeg : HTMLFormatter::kHtmlPBeg) + text +
           HTMLFormatter::kHtmlPEnd + HTMLFormatter::kHtmlTdEnd;
}

} // namespace

HTMLFormatter::HTMLFormatter(FormatterType type)
{
    QString style;
    if (type == Styled) {
        // The three values are the font family and the point sizes of body and paragraphs, filled
        // in one call so that no inserted text is searched for placeholders again.
        style = kHtmlCssBeg + kHtmlCss.arg(kFontFamilyMono, QStringLiteral("12"), QStringLiteral("12")) + kHtmlCssEnd;
    }
    htmlTemplate = kHtmlBeg + kHtmlHeadBeg + style + kHtmlHeadEnd + kHtmlBodyBeg + kBodyMarker + kHtmlBodyEnd + kHtmlEnd;
}

void HTMLFormatter::addHeader(const QString& text)
{
    parts << kHtmlPBoldBeg + text + kHtmlPEnd;
}

void HTMLFormatter::addParagraph(const QString& text)
{
    parts << kHtmlPBeg + text + kHtmlPEnd;
}

void HTMLFormatter::addLineBreak()
{
    parts << kHtmlBreak;
}

QString HTMLFormatter::lineBreak() const
{
    // Returns the tag without adding it to the document, so a caller can place it inside a
    // paragraph or cell text.
    return kHtmlBreak;
}

// The column count decides the width, not the headers or rows: with three columns, a row of two
// cells gets a blank third and a row of five loses its last two. A count of 0 gives a table
// element without rows.
void HTMLFormatter::addTable(const TableData& data)
{
    QString table;
    if (!data.title.isEmpty()) {
        table += kHtmlPBoldBeg + data.title + kHtmlPEnd;
    }
    table += kHtmlTableBeg;
    if (data.columnCount != 0) {
        const int columns = static_cast<int>(static_cast<uint32_t>(data.columnCount));
        // Row labels take a column of their own in front of the counted ones, so the header row
        // needs a blank corner cell to stay aligned.
        const bool labelled = !data.rowLabels.isEmpty();
        if (!data.headers.isEmpty()) {
            table += kHtmlTrBeg;
            if (labelled) {
                table += htmlCell(kHtmlEmptySpace, false);
            }
            for (int c = 0; c < columns; ++c) {
                table += htmlCell(c < data.headers.size() ? data.headers.at(c) : kHtmlEmptySpace3, true);
            }
            table += kHtmlTrEnd;
        }
        // Counts the rows written, which picks the label and applies the row limit; a limit of 0
        // means no limit. Labels go by this count and not by the row's key, so rows keyed 3 and 7
        // take the first two labels.
        uint64_t written = 0;
        for (auto row = data.rows.cbegin(); row != data.rows.cend() && (data.rowCount == 0 || written < data.rowCount);
             ++row) {
            table += kHtmlTrBeg;
            if (labelled) {
                const bool hasLabel = written < static_cast<uint64_t>(data.rowLabels.size());
                table += htmlCell(hasLabel ? data.rowLabels.at(static_cast<int>(written)) : kHtmlEmptySpace3, true);
            }
            const QStringList& cells = row.value();
            for (int c = 0; c < columns; ++c) {
                table += htmlCell(c < cells.size() ? cells.at(c) : kHtmlEmptySpace3, false);
            }
            table += kHtmlTrEnd;
            ++written;
        }
    }
    table += kHtmlTableEnd;
    parts << table;
}

QString HTMLFormatter::document() const
{
    // Replaced once by position, so that markers inside the body stay as they are.
    QString html = htmlTemplate;
    const int at = html.indexOf(kBodyMarker);
    // Without a marker the shell is returned unchanged.
    return at < 0 ? html : html.replace(at, kBodyMarker.size(), parts.join(QString()));
}
