#pragma once
// The command line of dataset-build:
//   dataset-build RECONSTRUCTION OUTDIR [--images DIR] [--mesh FILE] [--model N]
//       [--collections one|folder|camera] [--map PICTURE --map-corners LON1 LAT1 LON2 LAT2]
//       [--start NAME] [--jobs N] [--force]
// The map's corners are its top-left (north-west) and bottom-right (south-east) ones.
#include <QString>
#include <QStringList>

enum class Grouping { One, Folder, Camera };

struct BuildOptions {
    QString reconstruction;
    QString outdir;
    QString images;
    QString mesh;
    int nvmModel = -1;
    Grouping grouping = Grouping::One;
    QString map;
    double mapCorners[4] = {0, 0, 0, 0};
    bool hasMapCorners = false;
    QString start;
    int jobs = 0; // 0: all cores
    bool force = false;
};

QString usageText();

// False with a one-line reason when the arguments (without the program name) are wrong.
bool parseBuildOptions(const QStringList &arguments, BuildOptions &options, QString &error);
