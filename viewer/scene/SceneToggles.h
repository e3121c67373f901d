#pragma once
// The switches of the scene that keys and buttons flip; each says what is
// drawn or how input behaves.
struct SceneToggles {
    // Frames of the photographs near the current one (Space).
    bool showNearFrames = false;
    // The photographs near the current one, projected too (N, Near img).
    bool showNearImages = false;
    // The thumbnail bars (T, Thumbs); hidden bars take no input.
    bool showThumbnails = true;
    // A click in the scene goes to the photograph under the mouse (F1).
    bool clickToGo = true;
    // Only the nearest third of the near list (F2).
    bool filterByRange = false;
    // W, A, S, D, the wheel and right-drags move the camera (F8).
    bool keyboardNavigation = false;
};
