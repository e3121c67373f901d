#pragma once
// Finds out what kind of reconstruction a path holds and reads it: a folder
// with a sparse model in binary (cameras.bin, images.bin, points3D.bin) or
// text form (the same names with .txt), or an NVM file.
#include "NvmModels.h"
#include "Reconstruction.h"

#include <QString>

struct ReconstructionSource {
    QString path;
    int nvmModel = -1;  // -1: the largest model of an NVM file
    PhotoSize photoSize; // NVM files give no image sizes; the photographs do
};

// False with a one-line reason. `kind` names what was read, e.g. "sparse model (binary)".
bool readReconstruction(const ReconstructionSource &source, Reconstruction &reconstruction, QString &kind,
                        QString &error);

// The files the reconstruction was read from, for telling whether it changed.
QStringList reconstructionFiles(const QString &path);
