#pragma once
// The viewer's main window as the tests open it: with the surface format the
// viewer's main sets and the budgets the settings give by default, shown and
// exposed; null when it could not be shown.
#include <scene/SceneSurfaceFormat.h>
#include <shell/GlobalOptions.h>
#include <shell/MainWindow.h>

#include <QSurfaceFormat>
#include <QTest>

#include <memory>

inline std::unique_ptr<MainWindow> shownViewerWindow()
{
    QSurfaceFormat::setDefaultFormat(sceneSurfaceFormat());
    GlobalOptions::ramUsageMB = 1024;
    GlobalOptions::gpuUsageMB = 256;
    static char program[] = "viewer";
    static char *arguments[] = {program, nullptr};
    auto window = std::make_unique<MainWindow>(1, arguments);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}
