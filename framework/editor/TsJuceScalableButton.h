#pragma once

#include "framework/editor/TsJuceButton.h"
#include "framework/editor/TsOglComponentTexture.h"

// A button whose image is stretched from one source image to any size: its 4 x 4 corners stay as
// they are, its edges stretch along and its centre both ways. The image is tinted by the state's
// background colour, so one grey source serves every state.
class TsJuceScalableButton : public TsJuceButton
{
public:
    static constexpr int border = 4;
    static constexpr const char* resizingIdentity = "ResizableButton";

    // The source must be at least 2 * border + 1 pixels each way.
    TsJuceScalableButton (const juce::String& sourceName, const juce::Image& source);

    const char* getTypeName() const override { return "TsJuceScalableButton"; }

    // A grey bevelled source drawn in code, for buttons without art of their own.
    static juce::Image makeDefaultSource();

    TsOglComponentTexture& getSourceTexture() noexcept { return m_source; }
    void setOwner (TsOglEditor* editor) override;

    void render (double elapsedMs) override;

private:
    TsOglComponentTexture m_source;
    int m_sourceWidth, m_sourceHeight;
};
