#pragma once
// Reads a dataset index (root "scene") or a project file (root "PlexaProject")
// into the dataset description, reporting every problem through error(). Also
// writes the process-wide scene values of GlobalOptions. One object per load.
#include "IndexLocation.h"
#include "lumifoldIndex.h"

#include <korm/Matrix44.h>

#include <QObject>
#include <QString>

#include <utility>
#include <vector>

class QXmlStreamAttributes;
class QXmlStreamReader;
class XmlChildCursor;

class lumifoldIndexRead : public QObject, public lumifoldIndex {
    Q_OBJECT
public:
    lumifoldIndexRead() = default;

    // Takes ownership of bytes (allocated with new[]) and releases them in every
    // outcome. location is the path or URL the bytes came from. True when the
    // whole document was read without a failing element.
    bool readIndex(char *bytes, int length, const QString &location);

    // "http://" and "https://" URLs and absolute paths stay as they are; "./x"
    // is taken relative to the index location; any other relative path is
    // "unrecognized source".
    QString resolvePath(const QString &path) const { return m_location.resolve(path); }
    QString mapImagePath() const { return resolvePath(mapName); }

signals:
    void error(QString title, QString message);

private:
    // Each reader is called with the stream on the start of its element and
    // consumes the element unless it fails.
    bool readScene(QXmlStreamReader &xml);
    bool readModel(QXmlStreamReader &xml);
    bool readFrame(QXmlStreamReader &xml);
    bool readCamera(QXmlStreamReader &xml);
    bool readLighting(QXmlStreamReader &xml);
    bool readBackground(QXmlStreamReader &xml);
    bool readSphere(QXmlStreamReader &xml);
    bool readCollection(QXmlStreamReader &xml);
    bool readShot(QXmlStreamReader &xml, const korm::Matrix44f &shotFrame, ImageCollection &collection,
                  QList<int> &ids);
    bool readProject(QXmlStreamReader &xml);
    void readRaster(QXmlStreamReader &xml, ImageCollection &collection);

    korm::Shotf readStrictCamera(const QXmlStreamAttributes &attributes, const QString &tag);
    bool requireAttribute(const QXmlStreamAttributes &attributes, QLatin1StringView name, QStringView tag);
    void report(const QString &title, const QString &message);
    void reportUnknownTag(const QString &tag);
    void reportTagMismatch(const QString &expected, const QString &found);
    void reportMissingAttribute(const QString &attribute, QStringView tag);
    void publishSceneValues() const;

    IndexLocation m_location;
    // Held back until the whole document is known to be well-formed: a file that
    // does not parse gets only the parse report and changes nothing.
    std::vector<std::pair<QString, QString>> m_reports;
    bool m_backgroundRead = false;
    bool m_startCameraRead = false;
    bool m_speedRead = false;
};
