#pragma once
// Reads a dataset index (root "scene") or a project file (root "PlexaProject")
// into the dataset description, reporting every problem through error(). Also
// writes the process-wide scene values of GlobalOptions. One object per load.
#include "lumifoldIndex.h"

#include <QObject>
#include <QString>

class QDomElement;
class QDomNode;

class lumifoldIndexRead : public QObject, public lumifoldIndex {
    Q_OBJECT
public:
    lumifoldIndexRead() = default;

    // Takes ownership of bytes (allocated with new[]) and releases them in every
    // outcome. location is the path or URL the bytes came from. True when the
    // whole document was read without a failing element.
    bool readIndex(char *bytes, int length, const QString &location);

    // "http://" URLs and absolute paths stay as they are; "./x" is taken relative
    // to the index location; any other relative path is "unrecognized source".
    QString resolvePath(const QString &path) const;
    QString mapImagePath() const { return resolvePath(mapName); }

signals:
    void error(QString title, QString message);

private:
    bool readScene(const QDomElement &scene);
    bool readModel(const QDomElement &model);
    bool readFrame(const QDomElement &frame);
    bool readCamera(const QDomElement &camera);
    bool readLighting(const QDomElement &lighting);
    bool readBackground(const QDomElement &background);
    bool readCollection(const QDomElement &element);
    bool readShot(const QDomElement &shot, const korm::Matrix44f &shotFrame, ImageCollection &collection,
                  QList<int> &ids);
    bool readProject(const QDomElement &project);
    korm::Shotf readStrictCamera(const QDomNode &node);

    bool requireAttribute(const QDomElement &element, const QString &name);
    void reportUnknownTag(const QString &tag);
    void reportTagMismatch(const QString &expected, const QString &found);
    void reportMissingAttribute(const QString &attribute, const QString &tag);

    QString m_location;
};
