#include "TsJuceResizingBand.h"

namespace
{
constexpr int tickMilliseconds = 10;
const juce::Colour outlines[] { juce::Colour (0xff808080), juce::Colour (0xffd3d3d3), juce::Colour (0xff808080) };
} // namespace

TsJuceResizingBand::TsJuceResizingBand (const juce::String& handleName)
    : juce::Component (handleName + "'s band")
{
}

TsJuceResizingBand::~TsJuceResizingBand()
{
    hide();
}

void TsJuceResizingBand::showAt (juce::Rectangle<int> screenBounds)
{
    setBounds (screenBounds);
    setVisible (true);
    if (! isOnDesktop())
        startTimer (tickMilliseconds);
}

void TsJuceResizingBand::hide()
{
    stopTimer();
    setVisible (false);
    if (isOnDesktop())
        removeFromDesktop();
}

void TsJuceResizingBand::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    for (const auto& colour : outlines)
    {
        g.setColour (colour);
        g.drawRect (area);
        area.reduce (1, 1);
    }
}

// Made a window from the message loop rather than inside the drag that showed it.
void TsJuceResizingBand::timerCallback()
{
    stopTimer();
    addToDesktop (juce::ComponentPeer::windowIsTemporary);
    setAlwaysOnTop (true);
    setVisible (true);
    toFront (false);
}
