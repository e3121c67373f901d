/*
 * Builds the time and GPS lines from a photograph's record, keeping the previous text when there
 * is no renderer or it lacks the id.
 */
#include "InfoTexts.h"

#include <photos/collection/ImageCollectionRenderer.h>

void InfoTexts::showTime(const ImageCollectionRenderer *photos, int id)
{
    if (photos && photos->contains(id))
        m_imageTime = u' ' + photos->photoInfo(id).time;
}

void InfoTexts::showGps(const ImageCollectionRenderer *photos, int id)
{
    if (!photos || !photos->contains(id))
        return;
    const PhotoInfo &info = photos->photoInfo(id);
    // Longitude 10, latitude 45 and altitude 3 read " Long: 10 Lat: 45 Alt: 3".
    m_gps = QStringLiteral(" Long: ") + info.longitude + QStringLiteral(" Lat: ") + info.latitude +
            QStringLiteral(" Alt: ") + info.altitude;
}
