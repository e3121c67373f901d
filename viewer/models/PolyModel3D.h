#pragma once
// A triangle mesh or point cloud read whole into memory (PLY, STL, OFF, OBJ,
// VMI) and drawn with plain OpenGL: flat-shaded triangles with per-vertex
// colours, or points whose size grows as they come nearer than the model's centre.
#include "Model3D.h"

#include <wrap/io_trimesh/PolyMesh.h>

#include <memory>

class MHttpSource;
class QTemporaryDir;

class PolyModel3D : public Model3D {
    Q_OBJECT
public:
    explicit PolyModel3D(QObject *parent = nullptr);
    ~PolyModel3D() override;

    void prepare(QOpenGLWidget *widget) override;
    // False only when the file does not exist; a reader's failure is written
    // to the debug stream and whatever it read is kept. An "http://" or
    // "https://" URL is downloaded in the background: true at once,
    // headerLoaded() when done.
    bool load(QString path) override;
    void render() override;
    korm::Point3f center() override;
    float radius() override;

    const korm::PolyMesh &polyMesh() const { return mesh; }

private:
    void readLocalFile(const QString &path);
    void downloaded(char *mem, int size);
    // The downloaded bytes as a file in this model's temporary folder, or an
    // empty name after reporting why not.
    QString saveDownload(const char *mem, int size);
    bool makeDownloadFolder();
    void drawTriangles() const;
    void drawPoints() const;
    void setPointAttenuation() const;

    korm::PolyMesh mesh;
    QString downloadUrl;
    std::unique_ptr<MHttpSource> download;
    std::unique_ptr<QTemporaryDir> downloadFolder;
};
