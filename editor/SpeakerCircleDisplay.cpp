/*
 * Maps a haze channel to its speaker angle in the current layout, and passes the owner editor to
 * this component and its OpenGL-drawn children.
 */
#include "editor/SpeakerCircleDisplay.h"

#include "editor/HazeParticlePlacer.h"

float SpeakerCircleDisplay::getSpeakerAngle (int hazeChannel) const noexcept
{
    // Channels outside the haze range give angle 0 rather than reading past the table.
    if (! juce::isPositiveAndBelow (hazeChannel, HazeGeometry::numChannels))
        return 0.0f;
    return HazeGeometry::speakerAngles (getLayoutType())[static_cast<size_t> (hazeChannel)];
}

void SpeakerCircleDisplay::setOwner (TsOglEditor* editor)
{
    TsOglChildComponent::setOwner (editor);
    for (auto* child : getChildren())
        if (auto* drawn = dynamic_cast<TsOglComponentUser*> (child))
            drawn->setOwner (editor);
}
