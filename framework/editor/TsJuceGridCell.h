#pragma once

#include "TsJuceGridGlide.h"

// One cell of a grid: what it holds, how it is placed and where the last layout put it.
struct TsJuceGridCell
{
    int alignment = 0; // 0: the column's, else the row's, else the grid's
    juce::OptionalScopedPointer<juce::Component> component;
    juce::OptionalScopedPointer<juce::Component> drawable; // drawn at the cell's place, never a child
    int columnSpan = 1;
    int rowSpan = 1;
    juce::Rectangle<int> bounds;
    TsJuceGridGlide componentGlide;
    TsJuceGridGlide drawableGlide;
};
