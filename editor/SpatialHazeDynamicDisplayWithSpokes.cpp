/*
 * Adds a black disc, concentric rings, spokes to anchor components, and a soft mask that erases
 * the haze inside the disc. The mask image is rebuilt on each resize. drawBackground and
 * drawOverlay paint on the surface. drawMask blends the mask into the haze buffer after each
 * frame's particles, where the mask's alpha scales what the buffer holds. Anchors are published
 * through an atomic count, so the renderer reads only filled slots.
 */
#include "editor/SpatialHazeDynamicDisplayWithSpokes.h"

#include "framework/editor/TsOglComponent.h"

using namespace juce::gl;

namespace
{
constexpr int discSteps = 150;
} // namespace

SpatialHazeDynamicDisplayWithSpokes::SpatialHazeDynamicDisplayWithSpokes()
{
    // Inside the disc the haze is erased, outside it is kept.
    m_mask.setBlendFactors (true, GL_ONE, GL_SRC_ALPHA);
}

void SpatialHazeDynamicDisplayWithSpokes::addAnchor (juce::Component* anchor) noexcept
{
    const int count = m_numAnchors.load();
    if (anchor == nullptr || count >= maxAnchors)
        return;
    // The slot is written before the count grows, so a reader that sees the new count finds the
    // anchor in place. Null anchors and those past maxAnchors are dropped.
    m_anchors[static_cast<size_t> (count)] = anchor;
    m_numAnchors = count + 1;
}

void SpatialHazeDynamicDisplayWithSpokes::setOwner (TsOglEditor* editor)
{
    SpatialHazeDynamicDisplay::setOwner (editor);
    m_mask.setOwner (editor);
}

void SpatialHazeDynamicDisplayWithSpokes::resized()
{
    SpatialHazeDynamicDisplay::resized();
    // The mask matches the component's pixel size, so every resize rebuilds it.
    m_mask.setImage (makeMask (getWidth(), getHeight()));
}

juce::Image SpatialHazeDynamicDisplayWithSpokes::makeMask (int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};

    // Coverage: 1 outside the disc, then blurred along y and x; beyond the edges counts as covered.
    std::vector<float> coverage (static_cast<size_t> (width * height)), blurred (coverage.size());
    const auto at = [width] (std::vector<float>& plane, int x, int y) -> float& { return plane[static_cast<size_t> (y * width + x)]; };
    const float cx = static_cast<float> (width) / 2.0f, cy = static_cast<float> (height) / 2.0f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Pixel centres are measured from the component's centre.
            const float dx = static_cast<float> (x) + 0.5f - cx, dy = static_cast<float> (y) + 0.5f - cy;
            at (coverage, x, y) = dx * dx + dy * dy > discRadius * discRadius ? 1.0f : 0.0f;
        }

    // The three taps sum to 1, so flat areas keep their value and only the disc's edge softens. A
    // pixel just inside, with a covered neighbour beyond it, becomes about 0.28 after one pass.
    constexpr float side = 0.27901f, middle = 0.44198f;
    const auto blur = [&] (std::vector<float>& from, std::vector<float>& to, int stepX, int stepY) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto neighbour = [&] (int nx, int ny) {
                    // Pixels beyond the image count as covered, so the blur does not darken the
                    // borders.
                    return nx < 0 || ny < 0 || nx >= width || ny >= height ? 1.0f : at (from, nx, ny);
                };
                at (to, x, y) = side * neighbour (x - stepX, y - stepY) + middle * at (from, x, y) + side * neighbour (x + stepX, y + stepY);
            }
    };
    // A vertical pass, then a horizontal one whose result lands back in coverage.
    blur (coverage, blurred, 0, 1);
    blur (blurred, coverage, 1, 0);

    juce::Image mask (juce::Image::ARGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask.setPixelAt (x, y, juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, at (coverage, x, y))));
    return mask;
}

void SpatialHazeDynamicDisplayWithSpokes::drawBackground()
{
    auto* surface = getSurface();
    auto& state = surface->getState();
    const auto centre = getCircleCentre();

    state.setColour (0xff000000);
    state.setTexturing (false);
    state.apply();
    // A fan from the centre through discSteps + 1 rim points, the last repeating the first, closes
    // the opaque disc.
    glBegin (GL_TRIANGLE_FAN);
    glVertex2f (centre.x, centre.y);
    for (int i = 0; i <= discSteps; ++i)
    {
        const auto rim = centre.getPointOnCircumference (discRadius, juce::MathConstants<float>::twoPi * static_cast<float> (i) / discSteps);
        glVertex2f (rim.x, rim.y);
    }
    glEnd();

    const float rings = m_ringCount.load();
    if (rings <= 0.0f)
        return;
    state.setColour (m_spokeColour.load());
    state.apply();
    // Rings step inwards by 1/rings of the radius: 4 rings are drawn at 1, 0.75, 0.5 and 0.25 of
    // discRadius.
    for (float fraction = 1.0f; fraction > 0.0f; fraction -= 1.0f / rings)
    {
        // A line loop closes itself, so discSteps points are enough.
        glBegin (GL_LINE_LOOP);
        for (int i = 0; i < discSteps; ++i)
        {
            const auto point = centre.getPointOnCircumference (discRadius * fraction, juce::MathConstants<float>::twoPi * static_cast<float> (i) / discSteps);
            glVertex2f (point.x, point.y);
        }
        glEnd();
    }
}

void SpatialHazeDynamicDisplayWithSpokes::drawOverlay()
{
    auto* surface = getSurface();
    surface->setColour (m_spokeColour.load());
    const auto centre = getCircleCentre();
    const int count = m_numAnchors.load();
    for (int i = 0; i < count; ++i)
    {
        auto* anchor = m_anchors[static_cast<size_t> (i)].load();
        if (anchor == nullptr || ! anchor->isVisible())
            continue;
        // Each spoke ends at the anchor's centre, converted into this component's coordinates.
        const auto end = getLocalPoint (anchor, anchor->getLocalBounds().toFloat().getCentre());
        // Lines along an axis as one-pixel rectangles, crisp rather than smoothed over two pixels.
        if (end.y == centre.y)
            surface->fillRect (juce::Rectangle<float>::leftTopRightBottom (std::min (centre.x, end.x), centre.y - 0.5f, std::max (centre.x, end.x), centre.y + 0.5f));
        else if (end.x == centre.x)
            surface->fillRect (juce::Rectangle<float>::leftTopRightBottom (centre.x - 0.5f, std::min (centre.y, end.y), centre.x + 0.5f, std::max (centre.y, end.y)));
        else
            surface->drawLine (centre, end);
    }
}

void SpatialHazeDynamicDisplayWithSpokes::drawMask()
{
    auto* surface = getSurface();
    // White keeps the current colour from tinting the mask texture.
    surface->getState().setColour (0xffffffff);
    // The mask is stretched over the whole component.
    surface->drawTexture (m_mask, getLocalBounds());
}
