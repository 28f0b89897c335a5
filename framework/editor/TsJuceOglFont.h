#pragma once

#include "framework/editor/TsOglComponentTexture.h"
#include "framework/editor/TsOglGlyphTable.h"

// Where text sits horizontally in its box.
enum class TsOglJustification
{
    left = 0,
    right = 1,
    centred = 2
};

// With markup, a '#' draws the next character in the alternate colour and is not drawn itself.
struct TsOglTextColours
{
    juce::uint32 normal;
    juce::uint32 alternate;
};

// A bitmap font: a glyph table and its atlas texture. Text is drawn one glyph-wide, line-high
// quad per character, vertically centred in its box.
class TsJuceOglFont : public TsOglComponentUser
{
public:
    explicit TsJuceOglFont (const TsOglGlyphTable& table);

    void setOwner (TsOglEditor* editor) override;

    int getPixelSize() const noexcept { return m_table.lineHeight; }
    int getLineHeight() const noexcept { return m_table.lineHeight; }

    // [any thread] Sum of the glyph widths; markup characters take no room.
    int getTextWidth (const juce::String& text, bool markup = false) const noexcept;

    // [render thread] In the surface's wanted colour, or per character in the markup colours.
    void drawText (juce::Rectangle<int> box, const juce::String& text, TsOglJustification justification,
                   const TsOglTextColours* markup = nullptr);

    const TsOglComponentTexture& getAtlas() const noexcept { return m_atlas; }

private:
    // Null for characters outside the table: they draw as an empty glyph.
    const TsOglGlyphRect* findGlyph (juce::juce_wchar character) const noexcept;
    static int widthOf (const TsOglGlyphRect* glyph) noexcept { return glyph != nullptr ? glyph->x1 - glyph->x0 : 0; }

    const TsOglGlyphTable& m_table;
    TsOglComponentTexture m_atlas { "<font>" };
};
