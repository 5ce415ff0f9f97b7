#pragma once

#include <QString>
#include <QStringList>

// What a route parser sees of an XML text, one line per start and end element: the namespace,
// the local name, then each attribute's qualified name, local name and value. Written the same
// for QXmlStreamReader and RtzXmlScanner, which must see alike; a fault of form ends it.
template <typename Xml>
QStringList xmlElementTrace(Xml& xml)
{
    QStringList trace;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            QString line = QStringLiteral("start {%1}%2").arg(xml.namespaceUri().toString(), xml.name().toString());
            for (const auto& attribute : xml.attributes()) {
                line += QStringLiteral(" [%1|%2|%3]")
                            .arg(attribute.qualifiedName().toString(), attribute.name().toString(),
                                 attribute.value().toString());
            }
            trace << line;
        } else if (xml.isEndElement()) {
            trace << QStringLiteral("end {%1}%2").arg(xml.namespaceUri().toString(), xml.name().toString());
        }
    }
    if (xml.hasError()) {
        trace << QStringLiteral("fault");
    }
    return trace;
}
