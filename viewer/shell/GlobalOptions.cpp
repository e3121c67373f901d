/*
 * Keeps the viewer's settings as static values shared by the whole program and carries the lasting
 * ones to and from the "options" group of QSettings. load() overwrites the members from the store
 * and then lets a chosen background colour replace the current one; save() writes the same keys
 * back. The scene background, speed, start camera and field of view live only for the session.
 * load() has to run before save(), or the initial values here, such as capacities of 0, would
 * replace the stored ones.
 */
#include "GlobalOptions.h"

#include <korm/NumberText.h>

#include <QSettings>

int GlobalOptions::ramUsageMB = 0;
int GlobalOptions::gpuUsageMB = 0;
BackgroundKind GlobalOptions::sceneBackgroundKind = BackgroundKind::PlainColour;
std::vector<std::array<float, 4>> GlobalOptions::sceneBackgroundVertices;
std::array<float, 4> GlobalOptions::backgroundColor{120.0f / 255.0f, 163.0f / 255.0f, 197.0f / 255.0f, 1.0f};
// Kept apart from backgroundColor so that save() stores a colour only when one was chosen.
std::optional<std::array<float, 4>> GlobalOptions::chosenBackgroundColor;
float GlobalOptions::speed = 1.0f;
korm::Shotf GlobalOptions::startCamera;
QStringList GlobalOptions::recentFiles;
int GlobalOptions::maxRecentFiles = 0;
QPoint GlobalOptions::windowPos{0, 0};
QSize GlobalOptions::windowSize{-1, -1};
bool GlobalOptions::windowMaximized = false;
bool GlobalOptions::instructions = false;
float GlobalOptions::fieldOfView = 60.0f;
std::array<float, 2> GlobalOptions::barHeights{0.0f, 0.0f};

// Covers a value that is present but not a number. With the calls in load(), a missing "ramusage"
// gives 1024, while the text "abc" gives 256.
static int intOr(const QVariant &value, int fallback)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : fallback;
}

namespace {

const QString chosenBackgroundKey = QStringLiteral("background_color");

// Four reals in 0 ... 1 separated by blanks, red, green, blue, alpha; anything else is no choice.
std::optional<std::array<float, 4>> colourFrom(const QString &text)
{
    // Repeated blanks leave no empty parts, and an empty text has no parts at all, so a key never
    // stored ends as no choice.
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    std::array<float, 4> colour{};
    for (std::size_t i = 0; i < colour.size(); ++i) {
        bool ok = false;
        colour[i] = parts[int(i)].toFloat(&ok);
        // Negating the range test also rejects NaN, which fails both comparisons.
        if (!ok || !(colour[i] >= 0.0f && colour[i] <= 1.0f))
            return std::nullopt;
    }
    return colour;
}

// The inverse of colourFrom(): arg() with plain %1 markers writes a decimal point whatever the
// locale, which toFloat() reads back.
QString colourText(const std::array<float, 4> &colour)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(double(colour[0]))
        .arg(double(colour[1]))
        .arg(double(colour[2]))
        .arg(double(colour[3]));
}

}

void GlobalOptions::load()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("options"));
    ramUsageMB = intOr(settings.value(QStringLiteral("ramusage"), 1024), 256);
    gpuUsageMB = intOr(settings.value(QStringLiteral("gpuusage"), 256), 128);
    recentFiles = settings.value(QStringLiteral("last_open_dataset"), QStringList()).toStringList();
    maxRecentFiles = settings.value(QStringLiteral("max_recent_files"), 5).toInt();
    // Without a stored value these become (0, 0) and the invalid size (-1, -1), the same as their
    // initial values.
    windowPos = settings.value(QStringLiteral("win_pos")).toPoint();
    windowSize = settings.value(QStringLiteral("win_size")).toSize();
    windowMaximized = settings.value(QStringLiteral("win_maximized"), false).toBool();
    instructions = settings.value(QStringLiteral("instructions"), true).toBool();
    // A value with fewer than two parts leaves the missing height at 0.
    const QString heights = settings.value(QStringLiteral("barheight"), QStringLiteral("0.2 0.2")).toString();
    const korm::Pieces parts = korm::blankSections(heights);
    barHeights = {float(korm::realAt(parts, 0)), float(korm::realAt(parts, 1))};
    chosenBackgroundColor = colourFrom(settings.value(chosenBackgroundKey).toString());
    preferChosenBackground();
    settings.endGroup();
}

void GlobalOptions::save()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("options"));
    settings.setValue(QStringLiteral("ramusage"), ramUsageMB);
    settings.setValue(QStringLiteral("gpuusage"), gpuUsageMB);
    settings.setValue(QStringLiteral("last_open_dataset"), recentFiles);
    settings.setValue(QStringLiteral("max_recent_files"), maxRecentFiles);
    settings.setValue(QStringLiteral("win_pos"), windowPos);
    settings.setValue(QStringLiteral("win_size"), windowSize);
    settings.setValue(QStringLiteral("win_maximized"), windowMaximized);
    settings.setValue(QStringLiteral("instructions"), instructions);
    settings.setValue(QStringLiteral("barheight"),
                      QStringLiteral("%1 %2").arg(double(barHeights[0])).arg(double(barHeights[1])));
    // Without the removal, a choice since withdrawn would return at the next load().
    if (chosenBackgroundColor)
        settings.setValue(chosenBackgroundKey, colourText(*chosenBackgroundColor));
    else
        settings.remove(chosenBackgroundKey);
    settings.endGroup();
}

void GlobalOptions::preferChosenBackground()
{
    if (chosenBackgroundColor)
        backgroundColor = *chosenBackgroundColor;
}
