/*
 * Turns mouse positions on the pad into direction codes and paints the pad with its knob. A press,
 * or a pressed move onto other arms, stores the codes in held, emits them and starts the timer,
 * whose ticks emit held again until endPress() empties it. Presses are refused until initialise()
 * has made the pad visible.
 */
#include "slider.h"

#include "OverlayPainter.h"

#include <QImage>

slider::slider(bool anchoredTop) : m_anchoredTop(anchoredTop)
{
    // Each start(repeatDelayMs) brings back the long first wait and the first tick shortens it, so
    // a hold emits at about 0, 400, 550 and 700 ms.
    connect(&repeat, &QTimer::timeout, this, [this] {
        repeat.setInterval(repeatIntervalMs);
        emitHeld();
    });
}

void slider::initialise()
{
    m_texture.setPicture(QImage(imagePath));
    m_knobX = m_knobY = 0;
    m_visible = true;
    endPress();
}

void slider::releaseTexture()
{
    m_visible = false;
    endPress();
    m_texture.release();
}

void slider::resize(int viewWidth, int viewHeight)
{
    m_knobX = m_knobY = 0;
    const int width = int(viewWidth * 0.25), height = viewHeight / 4;
    m_rect = {viewWidth - width, m_anchoredTop ? viewHeight - height : 0, width, height};
}

void slider::draw(float opacity)
{
    if (!m_visible)
        return;
    OverlayDrawing drawing;
    drawing.viewport = m_rect;
    drawing.pictureOpacity = opacity;
    drawing.showKnob = true;
    drawing.knobX = m_knobX;
    drawing.knobY = m_knobY;
    paintOverlay(drawing, m_texture);
}

bool slider::mousePress(int x, int y)
{
    if (!inside(x, y) || !m_visible)
        return false;
    m_pressed = true;
    m_knobX = m_rect.squareX(x);
    m_knobY = m_rect.squareY(y);
    held = codesAt(x, y);
    emitHeld();
    repeat.start(repeatDelayMs);
    return true;
}

bool slider::mouseMove(int x, int y)
{
    // Coming back with the button still down emits nothing until a new press, as m_pressed is
    // false by then.
    if (!inside(x, y) || !m_visible) {
        endPress();
        return false;
    }
    if (!m_pressed)
        return true;
    m_knobX = m_rect.squareX(x);
    m_knobY = m_rect.squareY(y);
    const QList<int> codes = codesAt(x, y);
    // A move within the same arms leaves the timer alone; restarting it would hold back the next
    // repeat.
    if (codes != held) {
        held = codes;
        emitHeld();
        repeat.start(repeatDelayMs);
    }
    return true;
}

void slider::emitHeld()
{
    for (int code : held)
        emit key_pressed(code);
}

void slider::endPress()
{
    m_pressed = false;
    held.clear();
    repeat.stop();
}

// The arms overlap where the middle column crosses the middle band, and a
// shared edge belongs to both arms: such a point says both ways.
QList<int> slider::codesAt(int x, int y) const
{
    // In a 64 by 64 pad at the origin the thirds are 21 and the halves 32: (25, 40) gives 1 and 3,
    // the centre (32, 32) all four, (5, 5) none.
    const int w3 = m_rect.width / 3, w2 = m_rect.width / 2, h2 = m_rect.height / 2, h3 = m_rect.height / 3;
    const ViewRect arms[] = {
        {m_rect.x + w3, m_rect.y + h2, w3, h2}, // 1 forward: the upper middle
        {m_rect.x + w3, m_rect.y, w3, h2},      // 2 backward: the lower middle
        {m_rect.x, m_rect.y + h3, w2, h3},      // 3 left: the left half of the middle band
        {m_rect.x + w2, m_rect.y + h3, w2, h3}, // 4 right: its right half
    };
    QList<int> codes;
    for (int code = 1; code <= 4; ++code)
        if (arms[code - 1].contains(x, y))
            codes.append(code);
    return codes;
}

bool slider::mouseRelease(int x, int y)
{
    m_knobX = m_knobY = 0;
    endPress();
    emit key_pressed(0);
    return inside(x, y) && m_visible;
}
