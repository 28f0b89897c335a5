#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The rubber band that shows the size a corner drag would give. A window of its own, so it can reach
// beyond the window being resized.
class TsJuceResizingBand : public juce::Component,
                           private juce::Timer
{
public:
    explicit TsJuceResizingBand (const juce::String& handleName);
    ~TsJuceResizingBand() override;

    // Screen coordinates; the band becomes a window on the next timer tick.
    void showAt (juce::Rectangle<int> screenBounds);
    void hide();

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE (TsJuceResizingBand)
};
