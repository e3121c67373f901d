#pragma once
// The process-wide option record. Persistent fields live in the settings store
// (organisation "brenmoor", application "TORVEX", group "options"); the scene
// fields are written by the index reader for the scene renderer. GUI thread only.
#include <korm/Shot.h>

#include <QPoint>
#include <QSize>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// The scene's background, in the viewer's numbering.
enum class BackgroundKind { PlainColour = 0, Sphere = 1, GroundPlane = 2 };

class GlobalOptions {
public:
    GlobalOptions() = delete;

    static int ramUsageMB;
    static int gpuUsageMB;
    static BackgroundKind sceneBackgroundKind;
    // Sphere bands as (r, g, b, height).
    static std::vector<std::array<float, 4>> sceneBackgroundVertices;
    static std::array<float, 4> backgroundColor;
    // The colour chosen in the options, once chosen: it wins over a dataset's
    // at every load and is kept between runs.
    static std::optional<std::array<float, 4>> chosenBackgroundColor;
    static float speed;
    static korm::Shotf startCamera;
    static QStringList recentFiles;
    static int maxRecentFiles;
    static QPoint windowPos;
    static QSize windowSize;
    static bool windowMaximized;
    static bool instructions;
    static float fieldOfView;
    // Bottom (0) and top (1) thumbnail bar heights as fractions of the view height.
    static std::array<float, 2> barHeights;

    static void load();
    static void save();
    // The background shown after a dataset has set its own.
    static void preferChosenBackground();
};
