/*
 * Runs a bar of thumbnails: turns mouse, wheel and key input into a current strip position, glides
 * the strip towards it and draws the result. The glide happens in animationStep(), once per frame,
 * which also carries a drag on. draw() lists the positions worth drawing and hands them to a
 * painter that lives for that one call. The code works in strip positions and converts them with
 * photoAt() where a signal leaves. setup() sizes the per-thumbnail vectors, which the animation
 * and drag code index without checks, so they must match the strip.
 */
#include <GL/glew.h>

#include "ThumbnailBar.h"

#include "ThumbnailBarPainter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Pixels along the inner edge where a drag resizes the bar.
constexpr int resizeBand = 6;
// Squared pixels the mouse may move from a press and still click.
constexpr int clickRadius2 = 25;
// The dragged thumbnail follows the mouse in front of the others.
constexpr float draggedDepth = -0.9f;
constexpr float dimmed = 0.4f;

}

ThumbnailBar::ThumbnailBar(QObject *parent) : QObject(parent) {}

ThumbnailBar::~ThumbnailBar() = default;

void ThumbnailBar::setup(int n, const std::vector<int> &orderList, const std::vector<int> &semList)
{
    m_strip.setup(n, orderList, semList);
    const std::size_t count = std::size_t(m_strip.size());
    dragStartX.assign(count, 0.0f);
    // Emptied so that the next measurement of a bar with thumbnails differs from it and is
    // announced, even if the values are the same as before.
    announcedVisibility.clear();
    measuredVisibility.assign(count, 0.0f);
    drawList.clear();
    drawList.reserve(count);
    // Both are positions in the old order and could point at another thumbnail, or past the end,
    // in the new one.
    m_emphasized = -1;
    dragAnchor = -1;
}

void ThumbnailBar::setSize(int width, int height)
{
    ThumbnailLayout &layout = m_strip.layout();
    layout.width = unsigned(std::max(width, 0));
    // Unsigned, as the limits are: a negative height is a very tall one.
    layout.height = std::max(layout.minHeight, std::min(layout.maxHeight, unsigned(height)));
    updateShape();
}

void ThumbnailBar::setMaxHeight(int h)
{
    ThumbnailLayout &layout = m_strip.layout();
    layout.maxHeight = unsigned(h);
    if (layout.height > layout.maxHeight)
        layout.height = layout.maxHeight;
}

void ThumbnailBar::setHeight(int h)
{
    setSize(int(m_strip.layout().width), h);
}

void ThumbnailBar::setThumbnailFitFactor(float factor)
{
    Thumbnail::fitFactor = factor;
}

void ThumbnailBar::setPlaceholderTexture(unsigned int texture)
{
    Thumbnail::placeholderTexture = texture;
}

// Gives -1 for a position outside the strip, so a "none" of -1 passes through to the signals
// unchanged.
int ThumbnailBar::photoAt(int position) const
{
    return position >= 0 && position < m_strip.size() ? m_strip.photoAt(position) : -1;
}

int ThumbnailBar::current() const
{
    return photoAt(m_strip.current());
}

int ThumbnailBar::emphasized() const
{
    return photoAt(m_emphasized);
}

// ---- Slots ----------------------------------------------------------------

void ThumbnailBar::setCurrent(int photo)
{
    // While the user drags the strip, it is the user's.
    if (dragAnchor == -1)
        m_strip.setCurrent(m_strip.positionOf(photo));
}

void ThumbnailBar::shiftCurrent(int var)
{
    const int n = m_strip.size();
    // Without thumbnails there is no photograph to announce.
    if (n == 0)
        return;
    // Added as long long so that a huge var cannot overflow before the clamp. With 10 thumbnails
    // and the current one at 7, a var of 5 gives 12 and stops at 9.
    const int target = int(std::clamp<long long>(static_cast<long long>(m_strip.current()) + var, 0, n - 1));
    m_strip.setCurrent(target);
    emit currentChanged(photoAt(target));
}

// Emits nothing, unlike hover(), so a receiver of emphasizedChanged can call it without starting a
// loop.
void ThumbnailBar::setEmphasized(int photo)
{
    m_emphasized = photo < 0 ? photo : m_strip.positionOf(photo);
    if (m_emphasized < 0)
        m_emphasizedPreview = false;
}

void ThumbnailBar::setEmphasizedPreview(bool status)
{
    m_emphasizedPreview = status;
}

void ThumbnailBar::setUpperShape(BezierCurve *curve)
{
    m_strip.layout().upper = *curve;
}

void ThumbnailBar::setLowerShape(BezierCurve *curve)
{
    m_strip.layout().lower = *curve;
}

void ThumbnailBar::updateShape()
{
    // The layout is built first, so that the strip is laid out with the new size and outlines.
    m_strip.layout().build();
    m_strip.relayout();
}

// Moves the strip and announces the photograph, whereas the slot setCurrent() emits nothing
// itself.
void ThumbnailBar::select(int position)
{
    m_strip.setCurrent(position);
    emit currentChanged(photoAt(position));
}

// ---- Animation ------------------------------------------------------------

float ThumbnailBar::animationShare(float factor, double elapsedMs)
{
    // Each nominal frame leaves 1 - factor of the way, so n frames leave that to the power n. With
    // factor 0.05, 50 ms are 3 frames and the share is 1 - 0.95^3, about 0.143; 10 ms still count
    // as one frame and give 0.05.
    constexpr double nominalFrameMs = 1000.0 / 60;
    const double frames = std::max(1.0, elapsedMs / nominalFrameMs);
    return float(1 - std::pow(1 - double(factor), frames));
}

// A glide takes the same time however long the frames are; the first step
// after a rest counts as one frame.
float ThumbnailBar::nextAnimationShare()
{
    // After a rest the timer holds the whole idle time, which would turn the first step into a
    // jump. wasMoving still tells of the previous step here, as animationStep() updates it at its
    // end.
    const double elapsed = wasMoving && sinceAnimationStep.isValid() ? double(sinceAnimationStep.elapsed()) : 0.0;
    sinceAnimationStep.start();
    return animationShare(animationFactor, elapsed);
}

bool ThumbnailBar::animationStep()
{
    // The strip glides first; a dragged thumbnail is then put back under the mouse, overriding its
    // own glide. The bar reports movement for as long as the drag lasts, even with the mouse
    // still.
    bool moved = m_strip.animate(nextAnimationShare());
    if (dragAnchor != -1) {
        ThumbnailRect &rect = m_strip.at(dragAnchor).rect;
        rect.x = dragX;
        rect.y = dragY;
        rect.z = draggedDepth;
        moved = true;
        m_strip.setCurrent(dragTarget());
    }
    announceVisibility();
    wasMoving = moved;
    return moved;
}

// Every announcement wakes the photo caches, and a resting bar has nothing
// new to say: only a change is announced.
void ThumbnailBar::announceVisibility()
{
    for (int p = 0; p < m_strip.size(); ++p)
        measuredVisibility[std::size_t(m_strip.photoAt(p))] = m_strip.visibility(p);
    if (measuredVisibility == announcedVisibility)
        return;
    announcedVisibility = measuredVisibility;
    emit thumbnailsVisibilityChanged(announcedVisibility);
}

// The strip shifts so that the dragged thumbnail lands on the slot under the
// mouse: the position that was nearest to it when the drag began.
int ThumbnailBar::dragTarget() const
{
    // The mouse is compared with the places at the start of the drag, since the strip moves
    // meanwhile. With 10 current, 12 grabbed and the mouse nearest to where 11 was, the result is
    // 10 + 12 - 11 = 11: thumbnail 12 then comes one place after the current one, as 11 did. A tie
    // goes to the lower position.
    int nearest = 0;
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < dragStartX.size(); ++i) {
        const float distance = std::fabs(dragStartX[i] - dragX);
        if (distance < best) {
            best = distance;
            nearest = int(i);
        }
    }
    return std::clamp(dragStartCurrent + dragAnchor - nearest, 0, m_strip.size() - 1);
}

// ---- Drawing --------------------------------------------------------------

void ThumbnailBar::prepareDraw(int viewportY, int viewportHeight)
{
    // Only the top bar reads this, in toBar(); it is 0 until the first draw.
    anchorY = direction == -1 ? viewportY + viewportHeight : viewportY;
    m_strip.listWorthDrawing(drawList);
}

bool ThumbnailBar::showsAllDrawnPictures() const
{
    // A picture that was given up shows cannotLoadTexture and so does not hold this back, as long
    // as that texture differs from the placeholder. all_of is true for an empty list, hence the
    // separate test.
    return !drawList.empty() && std::all_of(drawList.begin(), drawList.end(), [this](int position) {
        return m_strip.at(position).texture() != Thumbnail::placeholderTexture;
    });
}

void ThumbnailBar::draw()
{
    draw(nullptr);
}

void ThumbnailBar::draw(const std::vector<int> &visible)
{
    draw(&visible);
}

// A null list means full brightness for every photograph, while an empty one dims them all.
void ThumbnailBar::draw(const std::vector<int> *visible)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    prepareDraw(viewport[1], viewport[3]);
    if (visible) {
        shownPhotos.assign(std::size_t(m_strip.size()), false);
        for (int photo : *visible)
            if (photo >= 0 && photo < m_strip.size())
                shownPhotos[std::size_t(photo)] = true;
    }
    const auto shown = [&](int position) { return !visible || shownPhotos[std::size_t(m_strip.photoAt(position))]; };

    const ThumbnailLayout &layout = m_strip.layout();
    ThumbnailBarPainter painter(viewport, direction, offsetY, layout.height);
    if (resizeHover)
        painter.drawResizeLines();
    for (int p : drawList)
        painter.drawThumbnail(m_strip.at(p), layout.slotAspect, shown(p) ? 1.0f : dimmed);
    // Drawn after the thumbnails; a dimmed photograph gets neither outline nor preview.
    if (m_emphasized >= 0 && m_emphasized < m_strip.size() && shown(m_emphasized))
        painter.drawEmphasized(m_strip.at(m_emphasized), m_emphasizedPreview, layout.slotAspect);
}

// ---- Input ----------------------------------------------------------------

ThumbnailBar::BarPoint ThumbnailBar::toBar(int x, int y) const
{
    const ThumbnailLayout &layout = m_strip.layout();
    // The top bar counts from the view's top edge.
    if (direction == -1)
        y = anchorY - y;
    // With offsetY 0 and height 100 the band covers y 94 to 100, both included, whatever x is; y 0
    // maps to -1 and y 100 to 1.
    const int inner = offsetY + int(layout.height);
    const bool band = inner - resizeBand <= y && y <= inner;
    // A bar without area would mean a division by zero; 2 lies beyond the bar's range of -1 ... 1.
    if (layout.width == 0 || layout.height == 0)
        return {2, 2, band};
    return {float(x - offsetX) / float(layout.width) * 2 - 1, float(y - offsetY) / float(layout.height) * 2 - 1,
            band};
}

bool ThumbnailBar::acceptsPoint(int x, int y) const
{
    const BarPoint point = toBar(x, y);
    return point.inResizeBand || m_strip.layout().contains(point.xn, point.yn);
}

int ThumbnailBar::thumbnailAt(int x, int y) const
{
    const BarPoint point = toBar(x, y);
    return m_strip.thumbnailAt(point.xn, point.yn);
}

void ThumbnailBar::hover(int x, int y)
{
    // A thumbnail under the mouse wins over the resize band: resizeHover is set only where the
    // band lies free.
    m_emphasized = thumbnailAt(x, y);
    if (m_emphasized < 0)
        m_emphasizedPreview = false;
    emit emphasizedChanged(photoAt(m_emphasized));
    resizeHover = false;
    if (m_emphasized != -1) {
        emit mouseOverThumbnail();
    } else if (toBar(x, y).inResizeBand) {
        resizeHover = true;
        emit mouseOverResize();
    }
}

bool ThumbnailBar::mousePress(int x, int y, int button)
{
    if (!acceptsPoint(x, y))
        return false;
    if (button == Qt::LeftButton) {
        // Settles whether this press begins a resize. resizeHover then stays as it is while only
        // the left button is held, because mouseMove() does not call hover() in that case.
        hover(x, y);
        m_emphasizedPreview = false;
        pressX = x;
        pressY = y;
    } else if (button == Qt::RightButton) {
        m_emphasizedPreview = true;
    }
    return true;
}

bool ThumbnailBar::mouseMove(int x, int y, int buttons)
{
    if (buttons == Qt::NoButton || buttons == Qt::RightButton) {
        if (acceptsPoint(x, y)) {
            hover(x, y);
            m_emphasizedPreview = buttons == Qt::RightButton;
            return true;
        }
        m_emphasized = -1;
        m_emphasizedPreview = false;
        emit emphasizedChanged(-1);
        resizeHover = false;
        emit focusOutside();
        return false;
    }
    if (buttons != Qt::LeftButton)
        return true;
    if (resizeHover) {
        // Towards the view's middle makes the bar taller.
        setHeight(std::max(0, height() + (y - pressY) * direction));
        // The press point moves along, so that each move adds only its own distance to the height.
        pressX = x;
        pressY = y;
    } else if ((x - pressX) * (x - pressX) + (y - pressY) * (y - pressY) > clickRadius2) {
        // A move of 3 by 4 pixels makes exactly 25 and remains a click; 4 by 4 makes 32 and drags.
        // The drag starts from the press point, so it takes the thumbnail that was pressed, not
        // the one now under the mouse.
        if (dragAnchor == -1)
            startDrag(pressX, pressY);
        setDragPosition(x, y);
    }
    return true;
}

void ThumbnailBar::startDrag(int x, int y)
{
    const int anchor = thumbnailAt(x, y);
    dragAnchor = m_emphasized = anchor;
    if (anchor < 0)
        m_emphasizedPreview = false;
    emit emphasizedChanged(photoAt(anchor));
    if (anchor != -1) {
        // dragTarget() measures against this current position and the x values below. They are
        // recorded before animationStep() first overwrites the dragged thumbnail's own x.
        dragStartCurrent = m_strip.current();
        setDragPosition(x, y);
        for (int i = 0; i < m_strip.size(); ++i)
            dragStartX[std::size_t(i)] = m_strip.at(i).rect.x;
    }
    emit dragging();
}

void ThumbnailBar::setDragPosition(int x, int y)
{
    const BarPoint point = toBar(x, y);
    dragX = point.xn;
    dragY = point.yn;
}

bool ThumbnailBar::mouseRelease(int x, int y, int button)
{
    if (button == Qt::LeftButton) {
        if (dragAnchor != -1) {
            // Cleared before the signals: a receiver that answers with setCurrent() would be
            // ignored while the drag still counts as running.
            dragAnchor = -1;
            emit draggingStopped();
            // The strip has followed the drag; the photograph it stopped on is
            // the user's choice, or the next frame would take the strip back.
            if (m_strip.current() != dragStartCurrent)
                emit currentChanged(current());
        } else if (!resizeHover) {
            // Selected at the release, when it is known that the press did not become a drag or a
            // resize.
            const int position = thumbnailAt(x, y);
            if (position != -1)
                select(position);
        }
    } else if (button == Qt::RightButton) {
        m_emphasizedPreview = false;
    }
    return true;
}

bool ThumbnailBar::keyPress(int key)
{
    if (key == Qt::Key_Plus) {
        shiftCurrent(1);
        return true;
    }
    if (key == Qt::Key_Minus) {
        shiftCurrent(-1);
        return true;
    }
    return false;
}

void ThumbnailBar::wheel(int angleDelta)
{
    // Turns that do not yet make a step give 0 and must not reach shiftCurrent(), which announces
    // the current photograph even when nothing moves.
    const int steps = wheelSteps.add(angleDelta);
    if (steps != 0)
        shiftCurrent(steps);
}
