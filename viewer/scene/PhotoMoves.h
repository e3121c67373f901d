#pragma once
// Moves to photographs of the collection navigation uses: a photograph's
// camera becomes the navigator's destination (or the camera glides or jumps
// there at once), and the renderer makes it its active photograph. GUI thread.
#include "PhotoNeighbours.h"

#include <QString>

class Navigator;
class ScenePhotos;

class PhotoMoves {
public:
    PhotoMoves(ScenePhotos &photos, Navigator &navigator) : photos(photos), navigator(navigator) {}

    // The destination of the next frame; -1 and -2 stand for the current
    // photograph. Ignored outside the scene and for unknown photographs.
    void setDestination(int id);
    // Moves now: to photograph `id`, or to the one taken nearest to a
    // "longitude latitude" text in decimal degrees.
    void goToId(int id);
    void goToLongLat(const QString &text);
    // The neighbour that way of the current photograph; -1 entries do nothing.
    void goToNeighbour(PhotoNeighbours::Direction direction);
    // The pad's step (1 forward ... 6 down, 0 none), then on to the photograph
    // nearest to where it took the camera; other values do nothing.
    void padStep(int direction);

private:
    ScenePhotos &photos;
    Navigator &navigator;
};
