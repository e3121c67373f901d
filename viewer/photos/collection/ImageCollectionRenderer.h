#pragma once
// The photographs of one group of a dataset (the bottom or the top thumbnail
// bar): their cameras, image tokens, placement and texts, and the group's
// current photo (the one the view is on or moving to), active photo (the one
// the user chose) and highlighted photo (the one under the mouse). Draws the
// photos as textured rectangles inside their camera frustums, their outlines
// (or colour-coded areas for picking), and one photo flat over the view.
// GUI thread only; a GL context must be current while drawing.
#include "NearestViewpoints.h"
#include "PhotoInfo.h"
#include "ShotMetaType.h"

#include <korm/Shot.h>
#include <korm/Box3.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

#include <array>
#include <vector>

class ImageToken;

class ImageCollectionRenderer : public QObject {
    Q_OBJECT
public:
    explicit ImageCollectionRenderer(QObject *parent = nullptr);
    // Deletes every token.
    ~ImageCollectionRenderer() override;

    // Appends a photo with its full-image token (level 0) and thumbnail token (level 4).
    void addPhoto(const QString &imagePath, const QString &thumbnailPath, const korm::Shotf &shot, float depth,
                  int sem, const PhotoInfo &info);
    // The alpha is kept, but drawing uses the alpha it is given.
    void setShotColor(float r, float g, float b, float a);
    // Multiplies every photo's depth when drawing.
    void setFrameletsScale(float scale);
    void setProjectionReliability(float reliability);

    // A photo of this group: 0 <= index < photoCount().
    bool contains(int index) const { return index >= 0 && index < photoCount(); }
    // Accessors of one photo take 0 <= i < photoCount().
    int photoCount() const { return int(imageTokens.size()); }
    ImageToken *imageToken(int i) const { return imageTokens.at(i); }
    ImageToken *thumbnailToken(int i) const { return thumbnailTokens.at(i); }
    // Photo i's full image is on the graphics card, or was given up: nothing
    // more is coming for it.
    bool isImageDone(int i) const;
    int sem(int i) const { return sems.at(i); }
    const QVector<int> &semList() const { return sems; }
    korm::Shotf shot(int i) const { return m_shots.at(i); }
    float depth(int i) const { return depths.at(i); }
    const PhotoInfo &photoInfo(int i) const { return m_photoInfo.at(i); }
    const QVector<PhotoInfo> &photoInfos() const { return m_photoInfo; }
    const QVector<korm::Shotf> &shots() const { return m_shots; }
    const QVector<float> &projectionDepths() const { return depths; }
    float projectionReliability() const { return m_projectionReliability; }
    int current() const { return m_current; }
    int active() const { return m_active; }
    int highlighted() const { return m_highlighted; }
    // World corners of photo i's drawn rectangle (at its depth times the
    // framelets scale): top-left, top-right, bottom-right, bottom-left.
    std::array<korm::Point3f, 4> frameCorners(int i) const;
    // The viewpoints of the linked group's photos; empty until link().
    korm::Box3f bounds() const { return m_bounds; }

    // Pairs every photo of otherGroup with the nearest photo here and bounds
    // their viewpoints; from then on activating a photo here makes the nearest
    // photo of otherGroup current there. Clears the filter's enabled flag.
    void link(ImageCollectionRenderer *otherGroup);
    // Called every frame: the pass mask is rebuilt only when the ids change.
    void setFilter(bool enabled, const std::vector<int> &ids);
    // The time filter as last set, for everything that shows this group's
    // photos: whether it is on, and whether photo index is shown in full
    // (while the filter is off, every photo is).
    bool filterEnabled() const { return m_filterEnabled; }
    bool passesFilter(int index) const
    {
        return !m_filterEnabled || (contains(index) && filterMask[size_t(index)]);
    }
    // The photo whose viewpoint is nearest to s's, the lower index on ties;
    // current() when there is none (or none with a finite viewpoint).
    int nearestPhoto(const korm::Shotf &s) const;

    // Out-of-range indices draw nothing.
    void drawPhotoInScene(int index, float alpha, bool thumbnailOnly);
    // list: photo indices, drawn in order. picking: each photo in the four
    // bytes of index + 1, red the lowest, on a cleared colour buffer.
    // nearOnly: only photos closer to the current one than its depth.
    void drawOutlines(const std::vector<int> &list, bool wireframe, bool picking, bool nearOnly);
    // The photo over the whole view, zoomed and panned by (x, y).
    void drawPhotoFlat(int index, float x, float y, float zoom);

public slots:
    // Out-of-range ids are ignored.
    void setCurrent(int id);
    // Makes the photo nearest to cam_shot current.
    void setCurrent(korm::Shotf cam_shot);
    void setActive(int id);
    // An id not below photoCount() keeps the old value, which is announced again.
    void setHighlighted(int id);
    void activateCurrent();
    void activateHighlighted();

signals:
    void currentChanged(int id);
    void activeChanged(int id);
    void highlightedChanged(int id);
    // Asks the group's thumbnail bar to show or hide its enlarged preview.
    void previewRequested(bool enable);

private slots:
    // Makes current the photo here nearest to the linked group's photo otherId.
    void setCurrentFromIC(int otherId);

private:
    // Announces the newly active photo here and to the linked group.
    void announceActive();
    void rebuildFilterMask();
    // Full image when it is on the GPU and wanted, else the thumbnail (0 when
    // none yet); the "cannot load" placeholder in place of a picture given up.
    unsigned int textureOf(int index, bool thumbnailOnly) const;
    // Multiplies the model-view by the photo's camera frame, scaled so that the
    // unit rectangle at z = -1 becomes its image rectangle at its drawn depth.
    void multiplyImageFrame(int index) const;
    // The unit rectangle, image top-left at (-1, 1).
    static void drawTexturedRectangle();

    QVector<korm::Shotf> m_shots;
    // Built at the first search after photographs were added.
    mutable NearestViewpoints nearestViewpoints;
    mutable bool viewpointsStale = true;
    QVector<PhotoInfo> m_photoInfo;
    float shotColor[4] = {1, 1, 1, 1};
    QVector<ImageToken *> thumbnailTokens;
    QVector<ImageToken *> imageTokens;
    QVector<float> depths;
    QVector<int> sems;
    float frameletsScale = 1;
    float m_projectionReliability = 0.5f;
    int m_current = -1;
    int m_active = -1;
    int m_highlighted = -1;
    // The linked group; null again once it is deleted.
    QPointer<ImageCollectionRenderer> other;
    QVector<int> nearestHere;
    korm::Box3f m_bounds;
    bool m_filterEnabled = false;
    std::vector<int> filterIds;
    // Per photo: listed in filterIds.
    std::vector<bool> filterMask;
};
