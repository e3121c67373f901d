/*
 * Turns requests by id, by place, by neighbour and by pad step into camera moves, using the
 * renderer that photos reports as active. Neighbour and pad steps end in setDestination, which
 * also changes the active photograph, whereas goToLongLat ends in goToId, which moves the camera
 * alone.
 */
#include "PhotoMoves.h"

#include "Navigator.h"
#include "PhotoGeoSearch.h"
#include "ScenePhotos.h"

void PhotoMoves::setDestination(int id)
{
    ImageCollectionRenderer *renderer = photos.activeRenderer();
    if (!renderer)
        return;
    const int photo = id == -1 || id == -2 ? renderer->current() : id;
    if (!renderer->contains(photo) || !navigator.setDestination(renderer->shot(photo)))
        return;
    // Reached only once the navigator has accepted the destination, so a refusal leaves the active
    // photograph as it was. The original id is passed on, so -1 and -2 arrive here unresolved.
    renderer->setActive(id);
}

void PhotoMoves::goToId(int id)
{
    const ImageCollectionRenderer *renderer = photos.activeRenderer();
    if (renderer && renderer->contains(id))
        navigator.moveTo(renderer->shot(id));
}

void PhotoMoves::goToLongLat(const QString &text)
{
    const ImageCollectionRenderer *renderer = photos.activeRenderer();
    if (renderer && renderer->current() >= 0)
        goToId(nearestPhotoByLongLat(renderer->photoInfos(), parseLongLat(text), renderer->current()));
}

void PhotoMoves::goToNeighbour(PhotoNeighbours::Direction direction)
{
    const int neighbour = navigator.neighbour(photos.currentPhoto(), direction);
    if (neighbour == -1 || !navigator.hasCamera())
        return;
    setDestination(neighbour);
    navigator.announceCamera();
}

void PhotoMoves::padStep(int direction)
{
    if (direction < 0 || direction > 6 || !navigator.hasCamera())
        return;
    if (navigator.padStep(direction)) {
        const ImageCollectionRenderer *renderer = photos.activeRenderer();
        if (renderer) {
            const int nearest = renderer->nearestPhoto(navigator.camera());
            if (nearest != renderer->current())
                setDestination(nearest);
        }
    }
    navigator.announceCamera();
}
