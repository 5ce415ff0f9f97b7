#pragma once

#include <QString>
#include <QStringList>

#include "GUI/Routes/TableData.h"

// Builds a small HTML document piece by piece: bold headings, paragraphs, line breaks and
// tables. Texts are inserted as they are given, markup included: escaping is the caller's.
// One formatter per document and per thread.
class HTMLFormatter {
public:
    enum FormatterType { Styled = 0, Plain = 1 };

    explicit HTMLFormatter(FormatterType type);

    void addHeader(const QString& text);
    void addParagraph(const QString& text);
    void addLineBreak();
    QString lineBreak() const;
    void addTable(const TableData& data);
    // The whole document so far; more pieces may follow.
    QString document() const;

private:
    QString htmlTemplate;
    QStringList parts;

public:
    static const QString kHtmlBeg;
    static const QString kHtmlEnd;
    static const QString kHtmlHeadBeg;
    static const QString kHtmlHeadEnd;
    static const QString kHtmlBodyBeg;
    static const QString kHtmlBodyEnd;
    static const QString kHtmlPBeg;
    static const QString kHtmlPBoldBeg;
    static const QString kHtmlPEnd;
    static const QString kHtmlTableBeg;
    static const QString kHtmlTableEnd;
    static const QString kHtmlTrBeg;
    static const QString kHtmlTrEnd;
    static const QString kHtmlTdBeg;
    static const QString kHtmlTdEnd;
    static const QString kHtmlBreak;
    static const QString kHtmlEmptySpace;
    static const QString kHtmlEmptySpace3;
    static const QString kFontFamilyMono;
    static const QString kHtmlCssBeg;
    static const QString kHtmlCssEnd;
    static const QString kHtmlCss;
};
