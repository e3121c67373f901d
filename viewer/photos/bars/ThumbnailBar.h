#pragma once
// A strip of photograph thumbnails drawn over the lower edge of the view (the
// bottom bar) or, mirrored, over its upper edge (the top bar): the current
// photograph in the middle at full height, the others receding to both sides
// in grouped columns, gliding to their places whenever the current one
// changes. Hovering emphasises a thumbnail (with an enlarged preview on
// request), a click selects it, dragging a thumbnail scrolls the strip,
// dragging the inner edge resizes the bar, the wheel and the keys plus and
// minus step.
//
// Inside, everything is a position in the strip; at the boundary, every
// signal and slot speaks of photographs, the numbers of the bar's thumbnails
// (which its receivers use as photo indexes), however the order list
// arranges them. Mouse positions are pixels, x from the view's left edge, y
// from its bottom edge. GUI thread; draw() needs a current GL context.
#include "BezierCurve.h"
#include "ThumbnailStrip.h"
#include "WheelSteps.h"

#include <QElapsedTimer>
#include <QObject>

#include <vector>

class ThumbnailBar : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailBar(QObject *parent = nullptr);
    ~ThumbnailBar() override;

    // n photographs; orderList[p] is the photograph at strip position p and
    // semList[photo] its grouping key (see ThumbnailStrip::setup).
    void setup(int n, const std::vector<int> &orderList, const std::vector<int> &semList);
    // The bar's width and its height, kept within the smallest and largest height.
    void setSize(int width, int height);
    // Lowers the height to h if needed; nothing is laid out again until setSize.
    void setMaxHeight(int h);
    int height() const { return int(m_strip.layout().height); }
    void setTopBar() { direction = -1; }
    // Shared by every thumbnail.
    static void setThumbnailFitFactor(float factor);
    static void setPlaceholderTexture(unsigned int texture);

    // Once per frame: whether anything still moves. Announces the thumbnails'
    // visibility when it changed.
    bool animationStep();
    // The share of the way to its target a thumbnail covers in a frame that
    // lasted `elapsedMs`: `factor` per 60 Hz frame, never less than one frame.
    static float animationShare(float factor, double elapsedMs);
    void draw();
    // Photographs not listed in `visible` are drawn dimmed.
    void draw(const std::vector<int> &visible);
    // The window-free part of drawing: remembers where the view's edge is for
    // the top bar and lists the positions worth drawing.
    void prepareDraw(int viewportY, int viewportHeight);
    const std::vector<int> &drawnPositions() const { return drawList; }
    // Whether the last frame drew thumbnails and each of them showed its
    // photograph's own picture rather than the placeholder.
    bool showsAllDrawnPictures() const;

    // Whether the bar takes the event. button: Qt::LeftButton or
    // Qt::RightButton; buttons: the Qt button state during a move.
    bool mousePress(int x, int y, int button);
    bool mouseMove(int x, int y, int buttons);
    bool mouseRelease(int x, int y, int button);
    // Whether the key was the bar's.
    bool keyPress(int key);
    // A vertical wheel turn in eighths of a degree: a step per whole notch
    // gathered, away from the user to the next photograph.
    void wheel(int angleDelta);

    // Read access, in photographs except for the strip itself.
    const ThumbnailStrip &strip() const { return m_strip; }
    Thumbnail *thumbnail(int photo) const { return m_strip.thumbnail(photo); }
    int current() const;
    // -1 when none.
    int emphasized() const;
    bool emphasizedPreview() const { return m_emphasizedPreview; }
    bool isDragging() const { return dragAnchor != -1; }
    bool overResizeBand() const { return resizeHover; }

public slots:
    // A photograph outside the bar, or the current one, changes nothing;
    // neither does anything while the user drags the strip.
    void setCurrent(int photo);
    // Moves `var` positions along the strip, stopping at its ends, and
    // announces the photograph reached even when it is the same.
    void shiftCurrent(int var);
    // A negative photograph clears the emphasis and its preview.
    void setEmphasized(int photo);
    void setEmphasizedPreview(bool status);
    // The new outlines take effect at updateShape().
    void setUpperShape(BezierCurve *curve);
    void setLowerShape(BezierCurve *curve);
    void updateShape();

signals:
    // The user chose a photograph (click, wheel, keys, or the end of a drag that moved the strip).
    void currentChanged(int photo);
    // The photograph under the mouse, -1 for none.
    void emphasizedChanged(int photo);
    // How much of every photograph's thumbnail shows, 0 ... 1, indexed by photograph.
    void thumbnailsVisibilityChanged(std::vector<float> visibility);
    // Cursor hints.
    void dragging();
    void draggingStopped();
    void focusOutside();
    void mouseOverResize();
    void mouseOverThumbnail();

private:
    // A pixel point in the bar's own space.
    struct BarPoint {
        float xn;
        float yn;
        bool inResizeBand;
    };
    BarPoint toBar(int x, int y) const;
    bool acceptsPoint(int x, int y) const;
    int thumbnailAt(int x, int y) const;
    int photoAt(int position) const;
    void select(int position);
    void setHeight(int h);
    void hover(int x, int y);
    void startDrag(int x, int y);
    void setDragPosition(int x, int y);
    int dragTarget() const;
    void announceVisibility();
    float nextAnimationShare();
    void draw(const std::vector<int> *visible);

    ThumbnailStrip m_strip;
    // Bar origin from the view's left and outer edge, in pixels.
    int offsetX = 0;
    int offsetY = 0;
    // The view's top, recorded at each draw: the top bar counts from there.
    int anchorY = 0;
    // The share of the way to its target a thumbnail covers in one frame of
    // a 60 Hz display; a longer frame covers as much as the frames it lasted.
    float animationFactor = 0.05f;
    QElapsedTimer sinceAnimationStep;
    bool wasMoving = false;
    // Positions.
    int m_emphasized = -1;
    bool m_emphasizedPreview = false;
    int dragAnchor = -1;
    int dragStartCurrent = 0;
    float dragX = 0;
    float dragY = 0;
    std::vector<float> dragStartX;
    int pressX = 0;
    int pressY = 0;
    int direction = 1;
    bool resizeHover = false;
    WheelSteps wheelSteps;
    // The visibility last announced, and the one being measured.
    std::vector<float> announcedVisibility;
    std::vector<float> measuredVisibility;
    std::vector<int> drawList;
    // Per photograph, during draw(visible): listed.
    std::vector<bool> shownPhotos;
};
