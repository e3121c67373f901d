#include "GlobalOptions.h"
#include "MainWindow.h"

#include <scene/SceneSurfaceFormat.h>

#include <QApplication>

#include <csignal>

int main(int argc, char **argv)
{
    // A host that closes our standard output must not end us before the settings are written.
    std::signal(SIGPIPE, SIG_IGN);
    QSurfaceFormat::setDefaultFormat(sceneSurfaceFormat());

    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("brenmoor"));
    QCoreApplication::setApplicationName(QStringLiteral("TORVEX"));
    GlobalOptions::load();

    // Plug-ins may sit beside the program; never in whatever folder it was started from.
    QStringList libraryPaths = QCoreApplication::libraryPaths();
    libraryPaths.append(QCoreApplication::applicationDirPath());
    QCoreApplication::setLibraryPaths(libraryPaths);

    int exitCode = 0;
    {
        MainWindow window(argc, argv);
        if (GlobalOptions::windowMaximized)
            window.showMaximized();
        else
            window.show();
        exitCode = app.exec();
    }
    if (exitCode == 0)
        GlobalOptions::save();
    return exitCode;
}
