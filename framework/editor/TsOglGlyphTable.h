#pragma once

// One glyph's cell in a font atlas, in atlas pixels; its width is the glyph's advance.
struct TsOglGlyphRect
{
    int x0, y0, x1, y1;
};

// A bitmap font: the atlas resource and one cell per character from firstChar to lastChar.
struct TsOglGlyphTable
{
    const char* resourceName;
    int firstChar;
    int lastChar;
    int lineHeight;
    const TsOglGlyphRect* rects;
};
