/*
 * Holds RtzXmlScanner against QXmlStreamReader as the reference. A text the scanner takes must
 * give the same element trace as the full reader; a text it does not take must be reported by
 * scanned(), so that RtzReader can fall back to the full reader. The first two tests cover the
 * texts taken, the third those left, and the last goes through RtzReader to see the fallback
 * itself.
 */
#include <QDirIterator>
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "RouteFixtures.h"
#include "XmlElementTrace.h"
#include "routesdb/RtzReader.h"
#include "routesdb/RtzWriter.h"
#include "routesdb/RtzXmlScanner.h"

using platform::RtzVersion;
using platform::RtzWriter;
using platform::RtzXmlScanner;
using namespace routesdb_test;

namespace {

// The reference side of the comparison. The list ends in "fault" when the text is not well-formed.
QStringList fullReaderTrace(const QByteArray& text)
{
    QXmlStreamReader xml(text);
    return xmlElementTrace(xml);
}

// The scanner takes the text and sees exactly what QXmlStreamReader sees, which takes it too.
void expectReadAlike(const QByteArray& text, const QString& what)
{
    RtzXmlScanner scanner(text);
    // scanned() is answered right after construction, before any readNext(). A failing ASSERT
    // leaves only this helper, so the caller goes on to its next text and `what` has to tell which
    // one failed.
    ASSERT_TRUE(scanner.scanned()) << what.toStdString();
    const QStringList expected = fullReaderTrace(text);
    // Two readers stopping at the same fault would leave equal traces, so a faulty text must not
    // get as far as the comparison.
    ASSERT_FALSE(expected.contains(QStringLiteral("fault"))) << what.toStdString();
    EXPECT_EQ(xmlElementTrace(scanner), expected) << what.toStdString();
}

TEST(RtzXmlScannerTest, EveryRouteFileInTheTreeAndEveryWrittenFormIsReadAsTheFullReaderReadsIt)
{
    int files = 0;
    QDirIterator it(QStringLiteral(ECS_RTZ_TESTDATA), {QStringLiteral("*.rtz")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        expectReadAlike(file.readAll(), file.fileName());
        ++files;
    }
    // With a wrong or empty directory the loop would not run at all and the test would pass
    // without having compared a file.
    EXPECT_GE(files, 10);

    // Markup characters, both kinds of quotes, a tab and a line feed in one name: written raw into
    // an attribute, the last two would come back as spaces from an XML parser.
    Route names = fullRoute(L"1700000300", L"Рейс <&\"'> Мурманск\tund\nZeile");
    // The emoji lies beyond U+FFFF: four bytes in UTF-8, two code units in a QString.
    names.author = L"Капитан <&\"'> 😀";
    names.waypoints[0].name = L"Причал <1> & \"A\" 'B'\r\n";
    // Two routes, three versions and two purposes give 12 combinations.
    for (const Route& route : {fullRoute(), names}) {
        for (RtzVersion version : {RtzVersion::V1_0, RtzVersion::V1_1, RtzVersion::V1_2}) {
            for (RtzWriter::Purpose purpose : {RtzWriter::Purpose::Store, RtzWriter::Purpose::Export}) {
                QByteArray text;
                QString error;
                // A combination the writer refuses leaves no text to compare, so it is passed
                // over.
                if (RtzWriter::write(route, version, purpose, text, error)) {
                    expectReadAlike(text, QString::fromStdWString(route.name));
                }
            }
        }
    }
}

TEST(RtzXmlScannerTest, PlainXmlOfEveryKindItTakesReadsAsTheFullReaderReadsIt)
{
    // Among the forms taken are a byte order mark, comments on both sides of the root, an empty
    // comment, a double quote inside single quotes, a default namespace undone by xmlns="" and a
    // prefix bound anew by an inner element. Character references must survive as characters:
    // "1&#10;2&#x9;3&#xD;4" holds a line feed, a tab and a carriage return. "]] >" is plain text,
    // since only "]]>" is forbidden there.
    const char* const cases[] = {
        "<r/>",
        "\xef\xbb\xbf<?xml version=\"1.0\"?><r/>",
        "<?xml version='1.0' encoding='utf-8' standalone='no'?>\n<!-- a - free - comment -->\n<r/>\n<!---->",
        "  <r a = 'x\"y' b=\"1&#10;2&#x9;3&#xD;4\" c=\"&lt;&gt;&amp;&quot;&apos;&#x1F600;&#233;\"></r  >",
        "<r xmlns=\"urn:a\" xmlns:p=\"urn:p\" p:k=\"1\" j=\"2\"><p:c/><d xmlns=\"\"><e/></d><f xmlns:p=\"urn:q\" p:k=\"3\"/></r>",
        "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"urn:a a.xsd\" xml:lang=\"en\"/>",
        "<r xmlns=\"urn:&amp;a\">text &amp; more ]] > &#60;<a-b.c_d1>x</a-b.c_d1><!-- c --></r>",
        "<r>Мурманск → 😀<w name=\"Причал\"/></r>",
    };
    for (const char* text : cases) {
        expectReadAlike(QByteArray(text), QString::fromUtf8(text));
    }
}

TEST(RtzXmlScannerTest, WhatItDoesNotTakeIsLeftToTheFullReader)
{
    // Two sorts are mixed here. Some texts are good XML the scanner does not handle, such as
    // CDATA, a DOCTYPE, a raw tab in an attribute, a Cyrillic element name, or p:a beside a.
    // Others are faulty, such as unclosed elements, &#x110000;, which is one past the last code
    // point, or p:a and q:a with both prefixes bound to one namespace. The scanner need not tell
    // them apart.
    const char* const cases[] = {
        "",
        "   ",
        "<!DOCTYPE r><r/>",
        "<r><![CDATA[x]]></r>",
        "<?xml-stylesheet href=\"a\"?><r/>",
        "<r><?pi x?></r>",
        " <?xml version=\"1.0\"?><r/>",
        "<?xml version=\"1.1\"?><r/>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>",
        "<?xml encoding=\"UTF-8\" version=\"1.0\"?><r/>",
        "<r a=\"tab\there\"/>",
        "<r a=\"line\nend\"/>",
        "<r a=\"<\"/>",
        "<r a=\"&unknown;\"/>",
        "<r a=\"&#0;\"/>",
        "<r a=\"&#x110000;\"/>",
        "<r a=\"&#;\"/>",
        "<r a=\"1\" a=\"2\"/>",
        "<r xmlns:p=\"urn:p\" xmlns:q=\"urn:p\" p:a=\"1\" q:a=\"2\"/>",
        "<r a=\"1\"b=\"2\"/>",
        "<r xmlns:p=\"urn:p\" p:a=\"1\" a=\"2\"/>",
        "<r a=1/>",
        "<p:r/>",
        "<r p:a=\"1\"/>",
        "<r xmlns:p=\"\"/>",
        "<r xmlns:xml=\"urn:x\"/>",
        "<xml:r/>",
        "<r><a></b></r>",
        "<r><a>",
        "<r/><r/>",
        "<r/>text",
        "<r>&nbsp;</r>",
        "<r>]]></r>",
        "<r><!-- a--b --></r>",
        "<r><!-- a ---></r>",
        "<r:a:b/>",
        "<r:/>",
        "<Мурманск/>",
        "<r>\x01</r>",
        "<r>\xff</r>",
        "<r>\xed\xa0\x80</r>",
        "<r>\xef\xbf\xbe</r>",
    };
    for (const char* text : cases) {
        // False says only that the text is left alone, not that it is wrong; the verdict on its
        // form belongs to the full reader.
        EXPECT_FALSE(RtzXmlScanner(QByteArray(text)).scanned()) << text;
    }
}

TEST(RtzXmlScannerTest, AFileLeftToTheFullReaderIsRefusedWithItsMessage)
{
    // A text the scanner leaves is read whole by the full reader: its fault of form is named
    // where it stands, and its values are read as they always were.
    QByteArray broken = "<?xml version=\"1.0\"?>\n<route xmlns=\"http://www.cirm.org/RTZ/1/2\" version=\"1.2\">\n"
                        "<routeInfo routeName=\"A\"/>\n<waypoints></route>";
    Route route;
    QString error;
    EXPECT_FALSE(platform::RtzReader::read(broken, platform::RtzReader::Options{}, route, error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("XML error at line 4"))) << error.toStdString();

    QByteArray text;
    ASSERT_TRUE(RtzWriter::write(fullRoute(), RtzVersion::V1_2, RtzWriter::Purpose::Export, text, error));
    // A CDATA section holding one space changes nothing in the route but is a form the scanner
    // leaves, so a good file is forced onto the full reader.
    text.replace("<routeInfo ", "<![CDATA[ ]]><routeInfo ");
    // Without this the read below could succeed through the scanner and prove nothing about the
    // fallback.
    ASSERT_FALSE(RtzXmlScanner(text).scanned());
    ASSERT_TRUE(platform::RtzReader::read(text, platform::RtzReader::Options{}, route, error)) << error.toStdString();
    EXPECT_EQ(route.waypoints.size(), fullRoute().waypoints.size());
}

} // namespace
