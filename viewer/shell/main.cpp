#include "GlobalOptions.h"
#include "MainWindow.h"

#include <QApplication>
#include <QSurfaceFormat>

int main(int argc, char **argv)
{
    // The scene is drawn with the fixed-function pipeline, which core profiles lack.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);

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
