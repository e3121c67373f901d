/*
 * Builds the texts that the renderer tests load: an ASCII PLY model, XML collections of shots, and
 * the scene index that joins them. One camera helper writes both the shot cameras and the start
 * camera, so they share orientation, viewport and lens values and differ only in element name,
 * position and focal length. The collection functions return fragments for index() to embed; only
 * writePly() writes to disk.
 */
#include "SceneDataset.h"

#include "TestFiles.h"

#include <QTcpServer>

namespace SceneDataset {

namespace {

// The translation is the negated position, which is correct only because the rotation is the
// identity: a camera at (2, 3, 10) is written as -2 -3 -10 1.
QByteArray camera(const char *element, float x, float y, float z, float focalMm = 35)
{
    return QByteArray("<") + element + " TranslationVector=\"" + QByteArray::number(-x) + ' ' +
           QByteArray::number(-y) + ' ' + QByteArray::number(-z) +
           " 1\" RotationMatrix=\"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\" FocalMm=\"" + QByteArray::number(focalMm) +
           "\" ViewportPx=\"640 480\""
           " CenterPx=\"320 240\" PixelSizeMm=\"0.05 0.05\" LensDistortion=\"0 0\"/>\n";
}

}

QString unreachableIndex()
{
    // Listening without a port number lets the system pick a free one. The server closes when it
    // goes out of scope, so the address returned has lost its listener.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return QStringLiteral("http://127.0.0.1:%1/set.qdx").arg(server.serverPort());
}

bool writePly(const QString &path, const QList<Quad> &quads)
{
    QByteArray text = "ply\nformat ascii 1.0\nelement vertex " + QByteArray::number(4 * quads.size()) +
                      "\nproperty float x\nproperty float y\nproperty float z\n"
                      "property uchar red\nproperty uchar green\nproperty uchar blue\n"
                      "element face " + QByteArray::number(2 * quads.size()) +
                      "\nproperty list uchar int vertex_indices\nend_header\n";
    // Counterclockwise as seen from +z, which makes the quads face that way; the face indices
    // below rely on this order.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const Quad &q : quads)
        for (const auto &c : corners)
            text += QByteArray::number(c[0] * q.half) + ' ' + QByteArray::number(c[1] * q.half) + ' ' +
                    QByteArray::number(q.z) + ' ' + QByteArray::number(q.colour.red()) + ' ' +
                    QByteArray::number(q.colour.green()) + ' ' + QByteArray::number(q.colour.blue()) + '\n';
    // Vertices are not shared between quads, so quad i owns 4i to 4i + 3. Quad 1 becomes the
    // triangles 4 5 6 and 4 6 7, split along the diagonal from its first corner.
    for (int i = 0; i < quads.size(); ++i) {
        const QByteArray v = QByteArray::number(4 * i);
        const auto at = [i](int k) { return QByteArray::number(4 * i + k); };
        text += "3 " + v + ' ' + at(1) + ' ' + at(2) + "\n3 " + v + ' ' + at(2) + ' ' + at(3) + '\n';
    }
    return TestFiles::writeFile(path, text);
}

QByteArray collection(bool topBar, const QStringList &times)
{
    QByteArray text = QByteArray(" <collection thumbnailBar=\"") + (topBar ? "top" : "bottom") + "\" shotColor=\"1 1 1\">\n";
    for (int i = 0; i < times.size(); ++i) {
        const QByteArray id = QByteArray::number(i);
        // The altitude and the seconds of longitude equal the shot's index, so a test can tell
        // from the displayed text which shot it belongs to: shot 2 has altitude 2.0 m.
        text += "  <shot id=\"" + id + "\" sem=\"" + id + "\" colormap=\"./p" + id + ".jpg\" thumbnail=\"./t" + id +
                ".jpg\" projectable=\"true\" depth=\"5\" longitude=\"E 8d 0m " + id +
                ".0s\" latitude=\"N 39d 0m 0.0s\" altitude=\"" + id + ".0 m\" time=\"" + times[i].toLatin1() +
                "\">\n   " + camera("KormCamera", float(i), 0, 10) + "  </shot>\n";
    }
    return text + " </collection>\n";
}

QByteArray photoCollection(const QList<Photo> &photos)
{
    QByteArray text = " <collection thumbnailBar=\"bottom\" shotColor=\"1 1 1\">\n";
    for (int i = 0; i < photos.size(); ++i) {
        const Photo &p = photos[i];
        const QByteArray id = QByteArray::number(i);
        // Depth counts from the camera along its view, so a photograph at z = 10 with depth 15 has
        // its frame at z = -5.
        text += "  <shot id=\"" + id + "\" sem=\"" + id + "\" colormap=\"./p" + id + ".jpg\" thumbnail=\"./t" + id +
                ".jpg\" projectable=\"true\" depth=\"" + QByteArray::number(p.depth) +
                "\" time=\"2010:01:01 10:00:00\">\n   " + camera("KormCamera", p.x, p.y, p.z, p.focalMm) +
                "  </shot>\n";
    }
    return text + " </collection>\n";
}

QByteArray index(const QString &model, float distance, const QByteArray &collections)
{
    return "<?xml version=\"1.0\"?>\n<scene>\n <model filename=\"" + model.toUtf8() + "\"/>\n <camera>\n  " +
           camera("StartCam", 0, 0, distance) + " </camera>\n" + collections + "</scene>\n";
}

}
