#pragma once
// Makes the model a dataset names: a Tessary file (or URL) streams its patches,
// anything else is read whole as a polygon mesh or point cloud.
#include "Model3D.h"

#include <QString>

#include <memory>

class QOpenGLWidget;

class ModelFactory {
public:
    // Null for the name "multi_model", which stands for no model. `loaded` tells
    // whether the model can be drawn; `widget` is the view whose context draws it.
    static std::unique_ptr<Model3D> create(const QString &path, QOpenGLWidget *widget, bool &loaded);
};
