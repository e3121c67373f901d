// brindle: converts an NVM reconstruction into PLY point clouds and, by
// request, Plexa projects and per-photograph camera files.
#include "CameraFileWriter.h"
#include "PhotoLocator.h"
#include "ProjectWriter.h"
#include "nvm_reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void printLines(const QStringList &lines)
{
    for (const QString &line : lines)
        std::fprintf(stderr, "brindle: %s\n", line.toLocal8Bit().constData());
}

}

int main(int argc, char **argv)
{
    // Any other command line, as before the images folder existed, only shows the usage.
    const bool withImages = argc == 5 && std::strcmp(argv[3], "--images") == 0;
    if (argc != 3 && !withImages) {
        std::fputs("Usage brindle [m|x|a] nvmfile [--images DIR]\nm: to plexa project\nx: to separate xml cameras\n"
                   "a: both\n--images DIR: look for the photographs in DIR first\n",
                   stdout);
        return 0;
    }
    // Image format plugins are found through the application object.
    QCoreApplication application(argc, argv);
    const char *mode = argv[1];
    const QString nvmPath = QFile::decodeName(argv[2]);
    const QString imagesFolder = withImages ? QFile::decodeName(argv[4]) : QString();
    if (withImages && !QFileInfo(imagesFolder).isDir()) {
        printLines({QStringLiteral("the images folder \"%1\" %2")
                        .arg(imagesFolder, QFileInfo::exists(imagesFolder) ? QStringLiteral("is not a folder")
                                                                           : QStringLiteral("does not exist"))});
        return 1;
    }

    std::vector<Dataset> datasets;
    QStringList problems, missingPhotos;
    if (readNvm(nvmPath, PhotoLocator(nvmPath, imagesFolder), datasets, problems, missingPhotos)) {
        if (std::strcmp(mode, "m") == 0 || std::strcmp(mode, "a") == 0) {
            for (std::size_t i = 0; i < datasets.size(); ++i)
                writeProject(nvmPath + QStringLiteral("%1.plexa").arg(i), datasets[i], problems);
        }
        if (std::strcmp(mode, "x") == 0 || std::strcmp(mode, "a") == 0) {
            for (const Dataset &dataset : datasets)
                writeCameraFiles(dataset, problems);
        }
    }
    printLines(missingPhotos);
    printLines(problems);
    // Outputs that could not be written weigh more than photographs that were not found.
    if (!problems.isEmpty())
        return 1;
    return missingPhotos.isEmpty() ? 0 : 2;
}
