/*
 * Steps a shared stream reader from child to child of one element, passing over blank text, and
 * names the node it stands on. No depth is tracked: the first end tag met counts as the parent's,
 * so the caller must consume each element child before calling next() again.
 */
#include "XmlChildCursor.h"

bool XmlChildCursor::next()
{
    while (!m_done) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartElement:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            return true;
        case QXmlStreamReader::Characters:
            // A document tree drops text that is only blanks however they were
            // written, as character references (&#13;) or as Unicode spaces (U+00A0).
            if (!m_xml.isWhitespace() && (m_xml.isCDATA() || !m_xml.text().trimmed().isEmpty()))
                return true;
            break;
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::EndDocument:
            // Stays set, so a further call returns false at once instead of reading on among the
            // parent's siblings.
            m_done = true;
            break;
        default:
            break;
        }
    }
    return false;
}

QString XmlChildCursor::nodeName() const
{
    switch (m_xml.tokenType()) {
    case QXmlStreamReader::StartElement:
        return m_xml.qualifiedName().toString();
    case QXmlStreamReader::EntityReference:
        return m_xml.name().toString();
    case QXmlStreamReader::Comment:
        return QStringLiteral("#comment");
    case QXmlStreamReader::ProcessingInstruction:
        return m_xml.processingInstructionTarget().toString();
    default:
        return m_xml.isCDATA() ? QStringLiteral("#cdata-section") : QStringLiteral("#text");
    }
}

void XmlChildCursor::finish()
{
    // Any child element handed out earlier must already be consumed.
    while (next())
        if (isElement())
            skipElement();
}
