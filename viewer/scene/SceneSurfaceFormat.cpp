/*
 * Adapts the application's default surface format, keeping its other settings.
 */
#include "SceneSurfaceFormat.h"

QSurfaceFormat sceneSurfaceFormat()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    return format;
}
