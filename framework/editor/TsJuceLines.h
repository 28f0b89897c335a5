#pragma once

#include "framework/editor/TsJuceControl.h"

// Lines joining points given as fractions of the component's size, each point with its colour;
// each segment is shaded from its first point's colour to its second's. A point that starts a run
// is not joined to the one before it, so one component can hold several separate lines.
class TsJuceLines : public TsJuceControl
{
public:
    struct Point
    {
        float x, y; // fractions of width and height
        juce::uint32 argb;
        bool startsRun = false;
    };

    explicit TsJuceLines (const juce::String& componentName);

    const char* getTypeName() const override { return "TsJuceLines"; }

    // [any thread]
    void addPoint (Point point);
    void clearPoints();
    void setLineWidth (float width) noexcept { m_lineWidth = width; }

    // [render thread] Skips the frame's lines while a writer holds the list.
    void render (double elapsedMs) override;

private:
    void drawSegment (const Point& from, const Point& to);

    juce::SpinLock m_pointsLock;
    juce::Array<Point> m_points;
    std::atomic<float> m_lineWidth { 1.0f };
};
