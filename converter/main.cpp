// brindle: converts an NVM reconstruction into PLY point clouds and, by
// request, Plexa projects and per-photograph camera files.
#include "CameraFileWriter.h"
#include "ProjectWriter.h"
#include "nvm_reader.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("Usage brindle [m|x|a] nvmfilem: to plexa project\nx: to separate xml cameras\na: both\n", stdout);
        return 0;
    }
    // Image format plugins are found through the application object.
    QCoreApplication application(argc, argv);
    const char *mode = argv[1];
    const QString nvmPath = QFile::decodeName(argv[2]);

    std::vector<Dataset> datasets;
    QStringList problems;
    if (readNvm(nvmPath, datasets, problems)) {
        if (std::strcmp(mode, "m") == 0 || std::strcmp(mode, "a") == 0) {
            for (std::size_t i = 0; i < datasets.size(); ++i)
                writeProject(nvmPath + QStringLiteral("%1.plexa").arg(i), datasets[i], problems);
        }
        if (std::strcmp(mode, "x") == 0 || std::strcmp(mode, "a") == 0) {
            for (const Dataset &dataset : datasets)
                writeCameraFiles(dataset, problems);
        }
    }
    for (const QString &problem : problems)
        std::fprintf(stderr, "brindle: %s\n", problem.toLocal8Bit().constData());
    return problems.isEmpty() ? 0 : 1;
}
