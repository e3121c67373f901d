#pragma once
// The viewer's built-in pictures, drawn from shapes only (no fonts, no clock,
// no randomness) so that every run draws the same pictures. Not always the same
// bytes: antialiased pixels may move by a level on another processor.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

namespace artwork {

// Title card shown while no dataset is open: the viewer draws it
// 0.9015625 times as wide as high and at most 640 pixels high, so it is
// 577 x 640 and never scaled up.
QImage splash();
// Map shown under the photograph dots when a dataset has no map of its own;
// stretched over the square minimap.
QImage defaultMinimap();
// The navigation pad, 128 x 128 with transparency: a cross whose top and bottom
// arms (the middle third of the width) mean forward and backward and whose
// left and right arms (the middle third of the height) mean left and right,
// each arm with its arrow; the corners are not part of the pad.
QImage navigationPad();

struct Picture {
    QString name;
    QByteArray bytes;
};
// The three pictures as the viewer's resources hold them, encoded.
std::vector<Picture> pictures();

// Writes lumifold_splash.png, minimap.jpg and slider.png into `folder`.
// On failure returns false with the reason in `error`.
bool writeAll(const QString &folder, QString *error);

}
