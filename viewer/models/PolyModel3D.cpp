#include <GL/glew.h>

#include "PolyModel3D.h"

#include <HttpRequest.h>
#include <dataset/MHttpSource.h>
#include <wrap/io_trimesh/MeshImport.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The reader is chosen by the last three letters of the path, so the copy of a
// download keeps those of the URL's path. Only ASCII letters and digits are
// taken over: nothing a server or URL says can lead the name out of the folder.
QString downloadName(const QString &url)
{
    const QString suffix = QUrl(url).path().right(3);
    const bool usable = suffix.size() == 3 && std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
                            return c.unicode() < 128 && c.isLetterOrNumber();
                        });
    return usable ? QStringLiteral("model.") + suffix : QStringLiteral("model");
}

}

PolyModel3D::PolyModel3D(QObject *parent) : Model3D(parent) {}

PolyModel3D::~PolyModel3D() = default;

void PolyModel3D::prepare(QOpenGLWidget *) {}

bool PolyModel3D::load(QString path)
{
    if (tessary::isHttpUrl(path)) {
        // The GUI thread must not wait for the server.
        downloadUrl = path;
        download = std::make_unique<MHttpSource>(path);
        download->setSizeLimit(MDataSource::largestModelBytes);
        connect(download.get(), &MDataSource::loaded, this, &PolyModel3D::downloaded);
        download->load();
        return true;
    }
    if (!QFileInfo::exists(path))
        return false;
    readLocalFile(path);
    emit headerLoaded();
    return true;
}

void PolyModel3D::readLocalFile(const QString &path)
{
    // Relative names inside the file (material libraries) are looked up next
    // to it by the reader; the process's current directory is left alone, as
    // other threads resolve paths against it.
    const korm::ImportResult result = korm::import(mesh, path);
    if (result.code != 0)
        qDebug().noquote() << korm::errorMessage(result.format, result.code);
    mesh.updateBoundingBox();
}

// load() has already told the scene the model is loaded, and the scene waits
// for nothing else; a download or copy that fails therefore ends as a reader
// failure does: a debug line, an empty model, and headerLoaded() all the same,
// so that whoever waits for the end of the load learns of it.
void PolyModel3D::downloaded(char *mem, int size)
{
    std::unique_ptr<char[]> bytes(mem);
    if (!bytes) {
        qDebug().noquote() << "could not download model " + downloadUrl;
        emit headerLoaded();
        return;
    }
    const QString file = saveDownload(bytes.get(), size);
    bytes.reset();
    if (!file.isEmpty()) {
        readLocalFile(file);
        QFile::remove(file);
    }
    emit headerLoaded();
}

QString PolyModel3D::saveDownload(const char *mem, int size)
{
    if (!makeDownloadFolder())
        return {};
    QFile file(downloadFolder->filePath(downloadName(downloadUrl)));
    const bool opened = file.open(QIODevice::WriteOnly);
    const bool complete = opened && file.write(mem, size) == size;
    file.close(); // the last bytes reach the disk here, or an error does
    if (!complete || file.error() != QFileDevice::NoError) {
        qDebug().noquote() << "could not save model " + downloadUrl + " to " + file.fileName() + ": " + file.errorString();
        if (opened)
            file.remove();
        return {};
    }
    return file.fileName();
}

bool PolyModel3D::makeDownloadFolder()
{
    if (downloadFolder && downloadFolder->isValid())
        return true;
    // A temporary path that does not exist comes back empty, and a template
    // built on it would put the folder at the root of the file system.
    const QString tempPath = QDir::tempPath();
    QString why = QStringLiteral("the temporary path does not exist");
    if (!tempPath.isEmpty()) {
        downloadFolder = std::make_unique<QTemporaryDir>(tempPath + QStringLiteral("/torvex-model-XXXXXX"));
        if (downloadFolder->isValid())
            return true;
        why = downloadFolder->errorString();
    }
    qDebug().noquote() << "no temporary folder for model " + downloadUrl + ": " + why;
    return false;
}

korm::Point3f PolyModel3D::center()
{
    return (mesh.bbox.min + mesh.bbox.max) * 0.5f;
}

float PolyModel3D::radius()
{
    return 0.5f * mesh.bbox.diagonal();
}

void PolyModel3D::render()
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_NORMALIZE);
    glPushMatrix();
    glPointSize(1.0f);
    if (!mesh.faces.empty())
        drawTriangles();
    else
        drawPoints();
    glPopMatrix();
    glPopAttrib();
}

void PolyModel3D::drawTriangles() const
{
    if (mesh.faceCount == 0)
        return;
    glBegin(GL_TRIANGLES);
    for (const korm::CFace &f : mesh.faces) {
        if (f.isDeleted())
            continue;
        glNormal3fv(f.normal);
        for (uint32_t v : f.v) {
            const korm::CVertex &vertex = mesh.vertices[v];
            glColor4ubv(vertex.color);
            glVertex3fv(vertex.position);
        }
    }
    glEnd();
}

void PolyModel3D::drawPoints() const
{
    if (mesh.vertexCount == 0)
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT);
    glDisable(GL_POINT_SMOOTH);
    glPointSize(1.0f);
    if (glPointParameterfv)
        setPointAttenuation();
    const bool anyDeleted = mesh.vertexCount != int(mesh.vertices.size());
    if (!anyDeleted) {
        constexpr GLsizei stride = sizeof(korm::CVertex);
        const char *base = reinterpret_cast<const char *>(mesh.vertices.data());
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glNormalPointer(GL_FLOAT, stride, base + offsetof(korm::CVertex, normal));
        glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(korm::CVertex, color));
        glVertexPointer(3, GL_FLOAT, stride, base + offsetof(korm::CVertex, position));
        glDrawArrays(GL_POINTS, 0, mesh.vertexCount);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    } else {
        glBegin(GL_POINTS);
        for (const korm::CVertex &v : mesh.vertices) {
            if (v.isDeleted())
                continue;
            glNormal3fv(v.normal);
            glColor4ubv(v.color);
            glVertex3fv(v.position);
        }
        glEnd();
    }
    glPopAttrib();
}

void PolyModel3D::setPointAttenuation() const
{
    // Points at the distance of the model's centre are one pixel wide, nearer
    // ones larger: size = 1 / sqrt(c * distance^2) with c = 1 / d^2.
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    const korm::Point3f c = (mesh.bbox.min + mesh.bbox.max) * 0.5f;
    float eye[4];
    for (int row = 0; row < 4; ++row)
        eye[row] = modelview[row] * c.x + modelview[4 + row] * c.y + modelview[8 + row] * c.z + modelview[12 + row];
    if (eye[3] != 0)
        for (int k = 0; k < 3; ++k)
            eye[k] /= eye[3];
    const float d = std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]);
    // With the eye at the centre no distance can serve: keep a constant size.
    const GLfloat attenuation[3] = {d > 0 ? 0.0f : 1.0f, 0.0f, d > 0 ? 1.0f / (d * d) : 0.0f};
    glPointParameterfv(GL_POINT_DISTANCE_ATTENUATION, attenuation);
    glPointParameterf(GL_POINT_SIZE_MAX, 16.0f);
    glPointParameterf(GL_POINT_SIZE_MIN, 1.0f);
}
