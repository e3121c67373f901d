// tessary-build: makes a multiresolution Tessary file from a mesh or point cloud.
#include "BuildCommand.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return tessary::runBuildCommand(application.arguments().mid(1), out, err);
}
