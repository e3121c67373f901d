#pragma once
// The navigation pad in a right-hand corner of the view: a press on one of its
// arms tells once which way to go (key_pressed: 1 forward, 2 backward, 3 left,
// 4 right; 0 when released), and holding the button tells it again at a
// steady pace, for the arm now under the mouse; a move onto another arm tells
// that way at once. A yellow dot follows the mouse. Mouse positions are view
// pixels from the left and from the bottom.
// GUI thread only; draw() needs the view's context current.
#include "OverlayTexture.h"
#include "ViewRect.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class slider : public QObject {
    Q_OBJECT
public:
    // A held arm repeats after this long, then at this interval.
    static constexpr int repeatDelayMs = 400;
    static constexpr int repeatIntervalMs = 150;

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
    bool isRepeating() const { return repeat.isActive(); }
    float knobX() const { return m_knobX; }
    float knobY() const { return m_knobY; }

signals:
    void key_pressed(int code);

private:
    bool inside(int x, int y) const { return m_rect.contains(x, y); }
    // The ways the arms under (x, y) point, in code order.
    QList<int> codesAt(int x, int y) const;
    void emitHeld();
    void endPress();

    ViewRect m_rect{0, 0, 64, 64};
    float m_knobX = 0;
    float m_knobY = 0;
    QString imagePath = QStringLiteral(":/images/slider.png");
    OverlayTexture m_texture;
    bool m_visible = false;
    bool m_pressed = false;
    bool m_anchoredTop;
    QList<int> held;
    QTimer repeat;
};
