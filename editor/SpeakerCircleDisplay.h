#pragma once

#include "framework/editor/TsOglChildComponent.h"

#include <atomic>

// A round picture of the speakers around a listener: which layout it shows and where each speaker
// lies. Its OpenGL children (badges, labels) get its owner editor.
class SpeakerCircleDisplay : public TsOglChildComponent
{
public:
    // [message thread] The bus's channel count: 6 (5.1), 8 (7.1); 10 until set.
    void setLayout (int layoutType) noexcept { m_layoutType = layoutType; }
    int getLayoutType() const noexcept { return m_layoutType.load (std::memory_order_relaxed); }

    // Radians clockwise from straight ahead, of a haze channel in the current layout.
    float getSpeakerAngle (int hazeChannel) const noexcept;
    juce::Point<float> getCircleCentre() const noexcept { return getLocalBounds().toFloat().getCentre(); }

    void setOwner (TsOglEditor* editor) override;

private:
    std::atomic<int> m_layoutType { 10 };
};
