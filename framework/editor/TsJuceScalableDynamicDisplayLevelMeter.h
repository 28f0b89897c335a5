#pragma once

#include "framework/editor/TsJuceDynamicDisplayLevelMeter.h"

// A level meter with a floor segment below its range, a warning blink shared by every meter of
// the process, and optional scale marks with numbers. Range setters mark the geometry dirty; the
// render thread recomputes it before drawing.
class TsJuceScalableDynamicDisplayLevelMeter : public TsJuceDynamicDisplayLevelMeter
{
public:
    static constexpr juce::uint32 warningOrange = 0xffffa500;
    static constexpr int warningBlinkMs = 500;
    static constexpr int maxScaleMarks = 16;

    using TsJuceDynamicDisplayLevelMeter::TsJuceDynamicDisplayLevelMeter;

    const char* getTypeName() const override { return "TsJuceScalableDynamicDisplayLevelMeter"; }

    void markDirty() noexcept { m_bGeometryDirty = true; }

    // The floor segment spans floor - size up to floor.
    void setFloor (float db, float size) noexcept;
    // Both flags set: the floor segment and the segments up to 1 dB above it blink in the warning colour.
    void setWarningFlags (bool first, bool second) noexcept;
    void setWarningColour (juce::uint32 argb) noexcept { m_warningColour = argb; }
    void setShowScale (bool on, float stepDb) noexcept;
    void setShowNumbers (bool on) noexcept { m_bShowNumbers = on; }
    void setScaleColour (juce::uint32 argb) noexcept { m_scaleColour = argb; }

    // [render thread] The process-wide blink toggle, flipped at most every warningBlinkMs.
    static bool advanceWarningBlink (std::int64_t nowMs) noexcept;

    void render (double elapsedMs) override;

protected:
    void rangeChanged() noexcept override { markDirty(); }
    void recomputeGeometry() override;

private:
    void drawFloor();
    void drawScale();
    bool isWarning() const noexcept { return m_bWarning1.load() && m_bWarning2.load(); }

    std::atomic<bool> m_bGeometryDirty { true };
    std::atomic<float> m_floor { -1000.0f }, m_floorSize { 0.0f };
    std::atomic<bool> m_bWarning1 { false }, m_bWarning2 { false };
    std::atomic<juce::uint32> m_warningColour { warningOrange };
    std::atomic<bool> m_bShowScale { false }, m_bShowNumbers { false };
    std::atomic<float> m_scaleStep { 10.0f };
    std::atomic<juce::uint32> m_scaleColour { 0x80ffffff };
    // Render thread only; rebuilt only when the geometry changed.
    std::array<float, maxScaleMarks> m_scaleMarks {};
    std::array<juce::String, maxScaleMarks> m_scaleTexts;
    int m_numScaleMarks = 0;
};
