/*
 * Owns the minimap and the navigation pad, passes input to them and relays their signals. For
 * presses and moves the minimap is asked before the pad, and the InputTarget returned tells the
 * caller which one took the mouse; release and double click are then sent by the target the caller
 * gives. load records the first collection of each bar, which showBar later uses, so load comes
 * first.
 */
#include "SceneOverlays.h"

#include <dataset/lumifoldIndexRead.h>
#include <photos/overlays/minimap.h>
#include <photos/overlays/slider.h>

namespace {

constexpr float padOpacity = 0.7f;

}

SceneOverlays::SceneOverlays() : m_minimap(std::make_unique<minimap>(true)), m_pad(std::make_unique<slider>(true))
{
    connect(m_minimap.get(), &minimap::nearest_shot, this, &SceneOverlays::photoChosen);
    connect(m_minimap.get(), &minimap::dragging, this, &SceneOverlays::photoHovered);
    connect(m_minimap.get(), &minimap::pictureChanged, this, &SceneOverlays::changed);
    connect(m_pad.get(), &slider::key_pressed, this, &SceneOverlays::padPressed);
}

// Defined where minimap and slider are complete types, which std::unique_ptr needs to delete them.
SceneOverlays::~SceneOverlays() = default;

void SceneOverlays::resize(int viewWidth, int viewHeight)
{
    m_minimap->resize(viewWidth, viewHeight);
    m_pad->resize(viewWidth, viewHeight);
}

// The renderer of a bar numbers the photographs of the bar's first collection
// first, as the minimap does.
void SceneOverlays::load(const lumifoldIndexRead &index, int activeBar)
{
    firstCollection = {-1, -1};
    // Counting down lets the lowest index win: if collections 0, 1 and 2 sit at bars 1, 0 and 1,
    // firstCollection becomes {1, 0}. A bar without collections keeps -1.
    for (int i = index.collectionCount() - 1; i >= 0; --i) {
        const int bar = index.collection(i).thumbnailBarPosition();
        if (bar == 0 || bar == 1)
            firstCollection[std::size_t(bar)] = i;
    }
    // The active bar's collection goes first and the other bar's second; 1 - activeBar swaps 0 and
    // 1.
    if (activeBar == 0 || activeBar == 1)
        m_minimap->loadFromDescription(index, firstCollection[std::size_t(activeBar)],
                                       firstCollection[std::size_t(1 - activeBar)]);
    else
        m_minimap->loadFromDescription(index, -1);
}

void SceneOverlays::showBar(int bar)
{
    if (bar == 0 || bar == 1)
        m_minimap->showCollection(firstCollection[std::size_t(bar)]);
}

void SceneOverlays::show()
{
    m_minimap->setVisible(true);
    m_pad->initialise();
}

void SceneOverlays::close()
{
    m_pad->releaseTexture();
    // A map picture arriving now would belong to the closed dataset.
    m_minimap->cancelDownload();
}

void SceneOverlays::drawMinimap(const std::optional<korm::Shotf> &camera, int nearest, const std::vector<int> *bright)
{
    if (!m_minimap->isVisible())
        return;
    if (camera)
        m_minimap->setViewCamera(*camera);
    if (bright)
        m_minimap->draw(nearest, 1.0f, true, *bright);
    else
        m_minimap->draw(nearest, 1.0f, true);
}

void SceneOverlays::drawPad()
{
    m_pad->draw(padOpacity);
}

std::optional<InputTarget> SceneOverlays::mousePress(int x, int y)
{
    if (m_minimap->mousePress(x, y))
        return InputTarget::Minimap;
    if (m_pad->mousePress(x, y))
        return InputTarget::NavigationSlider;
    return std::nullopt;
}

std::optional<InputTarget> SceneOverlays::mouseMove(int x, int y)
{
    if (m_minimap->mouseMove(x, y))
        return InputTarget::Minimap;
    if (m_pad->mouseMove(x, y))
        return InputTarget::NavigationSlider;
    return std::nullopt;
}

// Goes by the target, not the position, so an overlay still gets its release when the pointer has
// left it.
bool SceneOverlays::mouseRelease(InputTarget target, int x, int y)
{
    if (target == InputTarget::Minimap)
        m_minimap->mouseRelease(x, y);
    else if (target == InputTarget::NavigationSlider)
        m_pad->mouseRelease(x, y);
    else
        return false;
    return true;
}

bool SceneOverlays::mouseDoubleClick(InputTarget target, int x, int y)
{
    if (target != InputTarget::Minimap)
        return false;
    m_minimap->mouseDoubleClick(x, y);
    return true;
}

void SceneOverlays::toggleMinimap()
{
    m_minimap->setVisible(!m_minimap->isVisible());
}

// The places come from the other source at the next load.
void SceneOverlays::toggleCameraMode()
{
    m_minimap->toggleCameraMode();
}

void SceneOverlays::anchorTop(bool top, int viewWidth, int viewHeight)
{
    m_minimap->setAnchoredTop(top);
    m_pad->setAnchoredTop(top);
    // The size is passed on again after both anchors are set, so that each overlay's resize runs
    // with the new edge.
    resize(viewWidth, viewHeight);
}
