#pragma once
// Turns a model into a Tessary file: the patch graph of HierarchyBuilder,
// every patch raw or compressed, written through TessaryFileWriter, which
// leaves no file behind when anything fails.
#include "HierarchyBuilder.h"
#include "InputModel.h"

#include <QString>
#include <QtGlobal>

namespace tessary {

struct BuildOptions {
    bool compress = false;
    int patchSize = HierarchyBuilder::defaultPatchSize;
};

struct BuildSummary {
    quint32 nodes = 0;
    quint32 patches = 0;
    qint64 bytes = 0;
};

// False with a one-line reason in `error` when the file could not be written.
bool buildTessary(const InputModel &model, const QString &output, const BuildOptions &options, BuildSummary &summary,
                  QString &error);

}
