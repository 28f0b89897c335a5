#pragma once

#include "framework/editor/TsOglComponentUser.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A component that the surface's render loop draws with OpenGL, in its own pixel coordinates.
// The render thread reads its bounds, visibility and children: change them only while holding the
// surface's TsOglComponent::ScopedTreeChange (the OpenGL grids and the editor base do).
class TsOglChildComponent : public virtual TsOglComponentUser, public virtual juce::Component
{
public:
    // [render thread] Draws this component, then its visible children; a hidden component draws
    // nothing, and neither do its children.
    virtual void renderTree (double elapsedMs);

    // [render thread] This component's own drawing, with the origin at its top-left corner.
    virtual void render (double /*elapsedMs*/) {}

    virtual const char* getTypeName() const { return "TYPE NAME NOT SET"; }
};
