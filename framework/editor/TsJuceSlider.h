#pragma once

#include "framework/editor/TsJuceControlWithHelpers.h"
#include "framework/editor/TsJuceTrackPosition.h"

// A linear slider, vertical when at least as high as wide; the thumb's centre travels the bounds
// less half a thumb at each end.
class TsJuceSlider : public TsJuceControlWithHelpers
{
public:
    static constexpr float wheelPixels = 35.0f;

    explicit TsJuceSlider (const juce::String& componentName);

    const char* getTypeName() const override { return "TsJuceSlider"; }

    void setThumbSize (int width, int height) noexcept;
    bool isVertical() const noexcept { return getHeight() >= getWidth(); }
    float getTrackLength() const noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    void render (double elapsedMs) override;

protected:
    // The value at a fraction of the track, and back.
    virtual float valueAtFraction (float t) const noexcept { return t; }
    virtual float fractionOfValue (float v) const noexcept { return v; }

private:
    void jumpTo (const juce::MouseEvent& e);

    std::atomic<int> m_thumbWidth { 10 }, m_thumbHeight { 10 };
    TsJuceTrackPosition m_press;
};

// A slider whose track covers the values from low to high.
class TsJuceScaledSlider : public TsJuceSlider
{
public:
    TsJuceScaledSlider (const juce::String& componentName, float low, float high);

    const char* getTypeName() const override { return "TsJuceScaledSlider"; }

protected:
    float valueAtFraction (float t) const noexcept override { return m_low + t * (m_high - m_low); }
    float fractionOfValue (float v) const noexcept override;

private:
    float m_low, m_high;
};
