/*
 * Chooses the model class by the path's ending, ignoring case, and loads it at once. A model whose
 * load failed is still returned, with `loaded` false, so a non-null result alone does not mean
 * success.
 */
#include "ModelFactory.h"

#include "PolyModel3D.h"
#include "TessaryModel3D.h"

#include <QDebug>

std::unique_ptr<Model3D> ModelFactory::create(const QString &path, QOpenGLWidget *widget, bool &loaded)
{
    loaded = false;
    if (path == QLatin1String("multi_model"))
        return nullptr;
    std::unique_ptr<Model3D> model;
    if (path.endsWith(QLatin1String(".tessary"), Qt::CaseInsensitive)) {
        model = std::make_unique<TessaryModel3D>();
        if (model->load(path)) {
            model->prepare(widget);
            loaded = true;
        }
    } else {
        model = std::make_unique<PolyModel3D>();
        loaded = model->load(path);
    }
    qDebug().noquote() << "loading model " + path;
    return model;
}
