#pragma once

#include "framework/editor/TsJuceControlWithHelpers.h"
#include "framework/editor/TsJuceTrackPosition.h"

// A horizontal track carrying a left and a right point, each a control of its own that the
// editor binds to its parameter. A press on the left half moves the left point, otherwise the right.
class TsJucePanSlider : public TsJuceControlWithHelpers
{
public:
    static constexpr int pointWidth = 8;
    static constexpr double highlightFadeMs = 200.0;

    class PanSliderPoint : public TsJuceControl
    {
    public:
        explicit PanSliderPoint (const juce::String& componentName);

        const char* getTypeName() const override { return "TsJucePanSlider::PanSliderPoint"; }

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

        // [any thread] 1 while touched, fading to 0 over highlightFadeMs after the release.
        float getHighlight (double nowMs) const noexcept;

        void render (double elapsedMs) override;

    private:
        void jumpTo (const juce::MouseEvent& e);

        TsJuceTrackPosition m_press;
        std::atomic<bool> m_bTouched { false };
        std::atomic<double> m_releasedAtMs { -highlightFadeMs };
    };

    explicit TsJucePanSlider (const juce::String& componentName);

    const char* getTypeName() const override { return "TsJucePanSlider"; }

    PanSliderPoint& getLeftPoint() noexcept { return m_left; }
    PanSliderPoint& getRightPoint() noexcept { return m_right; }

    void setOwner (TsOglEditor* editor) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void render (double elapsedMs) override;

private:
    PanSliderPoint m_left, m_right;
    PanSliderPoint* m_pPicked = nullptr;
};
