#pragma once
// The lines of information printed over the view: the date and the GPS
// position of the photograph on screen.
#include <QCoreApplication>
#include <QString>

class ImageCollectionRenderer;

class InfoTexts {
    Q_DECLARE_TR_FUNCTIONS(scene_renderer)
public:
    QString imageTime() const { return m_imageTime; }
    QString gps() const { return m_gps; }
    // Photograph `id` of `photos`; ids outside its photographs (a negative
    // one as well) leave the texts alone.
    void showTime(const ImageCollectionRenderer *photos, int id);
    void showGps(const ImageCollectionRenderer *photos, int id);

private:
    QString m_imageTime = tr("TORVEX Viewer started");
    QString m_gps;
};
