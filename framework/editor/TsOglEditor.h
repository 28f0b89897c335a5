#pragma once

class TsOglComponent;

// What the OpenGL surface and its users need of the editor that owns them. The editor base
// implements it; the surface calls the last three on its render thread.
class TsOglEditor
{
public:
    virtual ~TsOglEditor() = default;

    // [any thread] The editor's full-size surface.
    virtual TsOglComponent* getOglSurface() noexcept = 0;

    // [render thread] The GUI refresh timer starts with the first frame, not with the editor.
    virtual bool isGuiTimerRunning() const = 0;
    virtual void startGuiTimer() = 0;

    // [render thread] Before anything of a frame is drawn.
    virtual void renderStarting() {}

    // [render thread] Drawn after every control, in surface coordinates.
    virtual void renderOverlay (double elapsedMs) = 0;
};
