#pragma once

// Whether this machine's display can give the editor an OpenGL context: JUCE's render thread would
// fault on a display without a matching frame-buffer configuration. Asked once per process.
bool isOpenGLUsable();
