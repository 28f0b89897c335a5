#include "framework/editor/TsJuceOglFont.h"

#include "framework/editor/TsOglComponent.h"

using namespace juce::gl;

namespace
{
// Calls visit (character, alternate) for every drawn character, without allocating.
template <typename Visitor>
void forEachDrawnCharacter (const juce::String& text, bool markup, Visitor&& visit)
{
    bool alternate = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto character = p.getAndAdvance();
        if (markup && character == '#' && ! alternate)
        {
            alternate = true;
            continue;
        }
        visit (character, alternate);
        alternate = false;
    }
}
}

TsJuceOglFont::TsJuceOglFont (const TsOglGlyphTable& table) : m_table (table)
{
    m_atlas.setImageFromResource (table.resourceName, true);
}

void TsJuceOglFont::setOwner (TsOglEditor* editor)
{
    TsOglComponentUser::setOwner (editor);
    m_atlas.setOwner (editor);
}

const TsOglGlyphRect* TsJuceOglFont::findGlyph (juce::juce_wchar character) const noexcept
{
    const auto code = static_cast<int> (character);
    if (code < m_table.firstChar || code > m_table.lastChar)
        return nullptr;
    return m_table.rects + (code - m_table.firstChar);
}

int TsJuceOglFont::getTextWidth (const juce::String& text, bool markup) const noexcept
{
    int width = 0;
    forEachDrawnCharacter (text, markup, [&] (juce::juce_wchar c, bool) { width += widthOf (findGlyph (c)); });
    return width;
}

void TsJuceOglFont::drawText (juce::Rectangle<int> box, const juce::String& text, TsOglJustification justification,
                              const TsOglTextColours* markup)
{
    auto* surface = getSurface();
    if (surface == nullptr)
        return;

    auto& state = surface->getState();
    state.save();

    const bool withMarkup = markup != nullptr;
    int x = box.getX();
    if (justification == TsOglJustification::right)
        x = box.getRight() - getTextWidth (text, withMarkup);
    else if (justification == TsOglJustification::centred)
        x = box.getX() + (box.getWidth() - getTextWidth (text, withMarkup)) / 2;
    const int y = box.getY() + (box.getHeight() - m_table.lineHeight) / 2;

    if (m_atlas.bind())
    {
        state.apply();
        const float sx = m_atlas.getScaleX(), sy = m_atlas.getScaleY();
        const auto top = static_cast<float> (y), bottom = static_cast<float> (y + m_table.lineHeight);

        glBegin (GL_QUADS);
        forEachDrawnCharacter (text, withMarkup, [&] (juce::juce_wchar c, bool alternate) {
            const auto* glyph = findGlyph (c);
            const int width = widthOf (glyph);
            if (width <= 0)
                return;
            if (withMarkup)
                TsOglStateCache::setGlColour (alternate ? markup->alternate : markup->normal);

            const auto left = static_cast<float> (x), right = static_cast<float> (x + width);
            const float u0 = static_cast<float> (glyph->x0) * sx, u1 = static_cast<float> (glyph->x1) * sx;
            const float v0 = static_cast<float> (glyph->y0) * sy, v1 = static_cast<float> (glyph->y1) * sy;
            glTexCoord2f (u0, v0); glVertex2f (left, top);
            glTexCoord2f (u1, v0); glVertex2f (right, top);
            glTexCoord2f (u1, v1); glVertex2f (right, bottom);
            glTexCoord2f (u0, v1); glVertex2f (left, bottom);
            x += width;
        });
        glEnd();

        if (withMarkup)
            state.forgetAppliedColour();
    }

    state.restore();
}
