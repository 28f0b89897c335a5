#include "framework/editor/TsJuceScalableButton.h"

#include "framework/editor/TsOglComponent.h"

#include <array>

TsJuceScalableButton::TsJuceScalableButton (const juce::String& sourceName, const juce::Image& source)
    : TsJuceButton ("ScalableButton:" + sourceName), m_source ("<" + sourceName + ">"), m_sourceWidth (source.getWidth()),
      m_sourceHeight (source.getHeight())
{
    jassert (m_sourceWidth > 2 * border && m_sourceHeight > 2 * border);
    m_source.setImage (source);
    setBackgroundColour (0xffffffff, allStates);
    setBackgroundColour (0xffc0c0ff, 1);
}

juce::Image TsJuceScalableButton::makeDefaultSource()
{
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xff50565d));
    g.fillRoundedRectangle (0.0f, 0.0f, 16.0f, 16.0f, 3.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff454b52), 0.0f, 1.0f, juce::Colour (0xff33383d), 0.0f, 15.0f, false));
    g.fillRoundedRectangle (1.0f, 1.0f, 14.0f, 14.0f, 2.5f);
    return image;
}

void TsJuceScalableButton::setOwner (TsOglEditor* editor)
{
    TsJuceButton::setOwner (editor);
    m_source.setOwner (editor);
}

void TsJuceScalableButton::render (double)
{
    advanceHoverLevel();
    auto* surface = getSurface();
    const int state = getDrawnState (juce::Time::getMillisecondCounter());
    surface->setColour (withOpacity (getBackgroundColour (state)));
    if (m_source.bind())
    {
        const float b = border;
        const std::array<float, 4> xs { 0.0f, b, static_cast<float> (getWidth()) - b, static_cast<float> (getWidth()) };
        const std::array<float, 4> ys { 0.0f, b, static_cast<float> (getHeight()) - b, static_cast<float> (getHeight()) };
        const float su = m_source.getScaleX(), sv = m_source.getScaleY();
        const std::array<float, 4> us { 0.0f, b * su, (static_cast<float> (m_sourceWidth) - b) * su, static_cast<float> (m_sourceWidth) * su };
        const std::array<float, 4> vs { 0.0f, b * sv, (static_cast<float> (m_sourceHeight) - b) * sv, static_cast<float> (m_sourceHeight) * sv };
        surface->drawBoundTextureGrid (xs, ys, us, vs);
    }
    drawStateText (state);
}
