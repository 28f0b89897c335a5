#include "TsJuceGridAlignment.h"

juce::Rectangle<int> TsJuceGridAlignment::place (int code, juce::Rectangle<int> cell, int componentWidth,
                                                 int componentHeight)
{
    const int x = cell.getX(), y = cell.getY(), w = cell.getWidth(), h = cell.getHeight();
    const int cw = componentWidth, ch = componentHeight;
    const int left = x, centre = x + w / 2 - cw / 2, right = x + w - cw;
    const int top = y, middle = y + h / 2 - ch / 2, bottom = y + h - ch;

    switch (code)
    {
        case 1:  return { left, top, cw, ch };
        case 2:  return { centre, top, cw, ch };
        case 3:  return { right, top, cw, ch };
        case 4:  return { left, middle, cw, ch };
        case 5:  return { centre, middle, cw, ch };
        case 6:  return { right, middle, cw, ch };
        case 7:  return { left, bottom, cw, ch };
        case 8:  return { centre, bottom, cw, ch };
        case 9:  return { right, bottom, cw, ch };
        case 10: return { x, y, w, h };
        case 11: return { x, top, w, ch };
        case 12: return { x, middle, w, ch };
        case 13: return { x, bottom, w, ch };
        case 14: return { left, y, cw, h };
        case 15: return { centre, y, cw, h };
        case 16: return { right, y, cw, h };
        default: return {};
    }
}
