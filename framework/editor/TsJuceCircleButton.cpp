#include "framework/editor/TsJuceCircleButton.h"

#include "framework/editor/TsOglComponent.h"

using namespace juce::gl;

void TsJuceCircleButton::render (double)
{
    advanceHoverLevel();
    auto* surface = getSurface();
    const int state = getDrawnState (juce::Time::getMillisecondCounter());
    const auto centre = getLocalBounds().toFloat().getCentre();
    const float radius = static_cast<float> (std::min (getWidth(), getHeight())) / 2.0f;

    auto& cache = surface->getState();
    cache.setColour (withOpacity (getBackgroundColour (state)));
    cache.setTexturing (false);
    cache.apply();
    glBegin (GL_TRIANGLE_FAN);
    glVertex2f (centre.x, centre.y);
    for (int i = 0; i <= segments; ++i)
    {
        const float angle = juce::MathConstants<float>::twoPi * static_cast<float> (i) / segments;
        glVertex2f (centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle));
    }
    glEnd();
    drawStateText (state);
}
