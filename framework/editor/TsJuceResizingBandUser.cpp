#include "TsJuceResizingBandUser.h"

namespace
{
constexpr float hoverRise = 0.03f, hoverFall = 0.02f, hoverPeak = 0.6f;

int draggedLength (int pointer, int targetLength, int grabbed)
{
    return juce::jlimit (TsJuceResizingBandUser::minimumSize, TsJuceResizingBandUser::maximumSize,
                         pointer + targetLength - grabbed + 2);
}
} // namespace

TsJuceResizingBandUser::TsJuceResizingBandUser (const juce::String& name, juce::Component& targetToResize)
    : juce::Component (name), target (targetToResize), band (name)
{
}

void TsJuceResizingBandUser::grab (juce::Point<int> pointer)
{
    grabbedAt = pointer;
    dragged = target.getLocalBounds();
    dragging = true;
}

void TsJuceResizingBandUser::dragTo (juce::Point<int> pointer)
{
    if (! dragging)
        return;
    dragged = { draggedLength (pointer.x, target.getWidth(), grabbedAt.x),
                draggedLength (pointer.y, target.getHeight(), grabbedAt.y) };
    band.showAt (target.getScreenBounds().withSize (dragged.getWidth(), dragged.getHeight()));
}

void TsJuceResizingBandUser::release()
{
    if (! dragging)
        return;
    dragging = false;
    band.hide();
    target.setBounds (dragged);
}

void TsJuceResizingBandUser::setHovered (bool isHovered)
{
    hovered = isHovered;
    setMouseCursor (hovered ? juce::MouseCursor::BottomRightCornerResizeCursor : juce::MouseCursor::NormalCursor);
}

void TsJuceResizingBandUser::advanceHover() noexcept
{
    hoverLevel = hovered ? juce::jmin (hoverPeak, hoverLevel + hoverRise) : juce::jmax (0.0f, hoverLevel - hoverFall);
}

void TsJuceResizingBandUser::mouseEnter (const juce::MouseEvent&) { setHovered (true); }
void TsJuceResizingBandUser::mouseExit (const juce::MouseEvent&) { setHovered (false); }
void TsJuceResizingBandUser::mouseDown (const juce::MouseEvent& event) { grab (event.getPosition()); }
void TsJuceResizingBandUser::mouseDrag (const juce::MouseEvent& event) { dragTo (event.getPosition()); }
void TsJuceResizingBandUser::mouseUp (const juce::MouseEvent&) { release(); }

void TsJuceResizingBandUser::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    juce::Path triangle;
    triangle.addTriangle (area.getBottomLeft(), area.getTopRight(), area.getBottomRight());
    // Both outer corners share a colour, so a gradient across the long edge shades like the corners.
    g.setGradientFill ({ juce::Colour::greyLevel (hoverLevel + 0.1f), area.getCentre(), juce::Colours::white,
                         area.getBottomRight(), false });
    g.fillPath (triangle);
}
