#pragma once
// The navigation pad in a right-hand corner of the view: while the left
// button is held on it, every mouse move tells which way to go by the part of
// the pad under the mouse (key_pressed: 1 forward, 2 backward, 3 left,
// 4 right; 0 when released), and a yellow dot follows the mouse. Mouse
// positions are view pixels from the left and from the bottom.
// GUI thread only; draw() needs the view's context current.
#include "OverlayTexture.h"
#include "ViewRect.h"

#include <QObject>
#include <QString>

class slider : public QObject {
    Q_OBJECT
public:
    explicit slider(bool anchoredTop);

    // Shows the pad, at rest, with its picture.
    void initialise();
    // Hides the pad and lets its picture go.
    void releaseTexture();
    // A quarter of the view's width and height in the top or bottom right corner.
    void resize(int viewWidth, int viewHeight);
    void setAnchoredTop(bool top) { m_anchoredTop = top; }
    void draw(float opacity);

    // True when the event is the pad's: on it while it is shown. A move off
    // the pad ends a press; a release always sends 0.
    bool mousePress(int x, int y);
    bool mouseMove(int x, int y);
    bool mouseRelease(int x, int y);

    ViewRect rect() const { return m_rect; }
    bool isVisible() const { return m_visible; }
    bool isPressed() const { return m_pressed; }
    float knobX() const { return m_knobX; }
    float knobY() const { return m_knobY; }

signals:
    void key_pressed(int code);

private:
    bool inside(int x, int y) const { return m_rect.contains(x, y); }
    void emitCodesAt(int x, int y);

    ViewRect m_rect{0, 0, 64, 64};
    float m_knobX = 0;
    float m_knobY = 0;
    QString imagePath = QStringLiteral(":/images/slider.png");
    OverlayTexture m_texture;
    bool m_visible = false;
    bool m_pressed = false;
    bool m_anchoredTop;
};
