#pragma once
// The 3D model behind the photographs: loaded once, prepared once with the
// widget whose GL context draws the scene, rendered every frame.
#include <korm/Point3.h>

#include <QObject>
#include <QString>

class QOpenGLWidget;

class Model3D : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Model3D() override = default;

    virtual void prepare(QOpenGLWidget *widget) = 0;
    // `path` is a local file name (or, for the kinds that stream, a URL).
    virtual bool load(QString path) = 0;
    // Draws with the current projection, modelview and viewport.
    virtual void render() = 0;
    // Centre and radius of the model's bounds.
    virtual korm::Point3f center() = 0;
    virtual float radius() = 0;
    // After a frame: whether the model wants further frames now (parts still on
    // their way, or a finer drawing due at once). refineDelayMs tells when a still
    // view would next draw finer, -1 never. A model read whole never streams.
    virtual bool streaming(qint64 &refineDelayMs)
    {
        refineDelayMs = -1;
        return false;
    }

signals:
    // The model's descriptive data are available.
    void headerLoaded();
};
