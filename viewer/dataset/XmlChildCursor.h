#pragma once
// Walks the child nodes of the element a stream reader stands on, as a
// document tree (QDomDocument) shows them: elements, comments, processing
// instructions, character data sections and text that is not only blanks. Lets
// the index reader interpret a file in one pass without building a document.
#include <QString>
#include <QXmlStreamReader>

class XmlChildCursor {
public:
    // xml stands on the start of the parent element.
    explicit XmlChildCursor(QXmlStreamReader &xml) : m_xml(xml) {}

    // Moves to the next child; false at the end of the parent or on malformed XML.
    // The caller reads or skips (skipElement) every element child it is given.
    bool next();
    bool isElement() const { return m_xml.isStartElement(); }
    // The tag of an element; "#comment", "#text", "#cdata-section" or the target
    // of a processing instruction otherwise.
    QString nodeName() const;
    void skipElement() { m_xml.skipCurrentElement(); }
    // Skips the remaining children up to the end of the parent.
    void finish();

private:
    QXmlStreamReader &m_xml;
    bool m_done = false;
};
