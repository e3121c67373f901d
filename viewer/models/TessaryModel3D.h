#pragma once
// A multiresolution model in a Tessary file: loading reads the header, patch
// table and index only; patches are read, uploaded and drawn on demand by the
// process's patch pipeline.
#include "Model3D.h"

#include <memory>

namespace tessary {
class Instance;
class Tessary;
}

class TessaryModel3D : public Model3D {
    Q_OBJECT
public:
    explicit TessaryModel3D(QObject *parent = nullptr);
    // Takes the model's patches out of the pipeline before freeing them.
    ~TessaryModel3D() override;

    // Starts the pipeline's threads, once per process.
    void prepare(QOpenGLWidget *widget) override;
    // A local file is read at once (headerLoaded() before this returns); an
    // "http://" or "https://" URL in the background. False when the file
    // cannot be opened.
    bool load(QString path) override;
    void render() override;
    korm::Point3f center() override;
    // -1 until the header has arrived.
    float radius() override;
    bool streaming(qint64 &refineDelayMs) override;

    const tessary::Tessary &tessary() const { return *file; }
    // Null before a successful load.
    const tessary::Instance *instance() const { return view.get(); }
    int flags() const { return renderFlags; }

private:
    std::unique_ptr<tessary::Tessary> file;
    std::unique_ptr<tessary::Instance> view;
    int renderFlags = 0;
};
