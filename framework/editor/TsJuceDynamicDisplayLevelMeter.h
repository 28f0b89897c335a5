#pragma once

#include "dsp/spectral/TsJuceObserver.h"
#include "framework/editor/TsJuceControl.h"

#include <array>
#include <atomic>

// Where a display reads its level from, in dB. [message thread]
class TsJuceLevelSource
{
public:
    virtual ~TsJuceLevelSource() = default;
    virtual float readLevelDb() noexcept = 0;
};

// Holds a display's data source; none attached draws a placeholder.
class TsJuceDynamicDisplay
{
public:
    virtual ~TsJuceDynamicDisplay() = default;

    void setSource (TsJuceLevelSource* source) noexcept { m_pSource.store (source, std::memory_order_relaxed); }
    TsJuceLevelSource* getSource() const noexcept { return m_pSource.load (std::memory_order_relaxed); }

private:
    std::atomic<TsJuceLevelSource*> m_pSource { nullptr };
};

// A peak follower: takes a new peak at once, holds it, then lets it fall at a fixed rate. Fed on
// the message thread and read on the render thread; a torn pair of fields shows one wrong frame.
class TsJuceBallistics
{
public:
    static constexpr float restartDb = -1000.0f;
    static constexpr float holdForever = -1.0f;

    TsJuceBallistics (float holdSeconds, float fallDbPerSecond, float direction) noexcept
        : m_hold (holdSeconds), m_rate (fallDbPerSecond), m_direction (direction)
    {
    }

    void restart (std::int64_t nowMs) noexcept;
    void feed (float level, std::int64_t nowMs) noexcept;
    // Advances the hold and the fall to nowMs.
    float read (std::int64_t nowMs) noexcept;

private:
    std::atomic<float> m_hold, m_rate, m_direction;
    std::atomic<float> m_value { restartDb };
    std::atomic<std::int64_t> m_timeMs { 0 };
    std::atomic<bool> m_bFalling { false };
};

// A segmented bar meter: reads its source at every GUI tick, keeps a peak marker (ballistics A)
// and a hold segment (ballistics B), and draws segments between a bottom and a top level coloured
// from a ladder of thresholds.
class TsJuceDynamicDisplayLevelMeter : public TsJuceControl, public TsJuceDynamicDisplay
{
public:
    static constexpr int ladderSize = 20;
    static constexpr float unusedThreshold = 150.0f;
    static constexpr juce::uint32 defaultColour = 0xff727272;
    static constexpr juce::uint32 markerBlinkColour = 0xffffffff;
    static constexpr int markerBlinkHalfPeriodMs = 250;
    static constexpr float markerClampMarginDb = 10.0f;

    enum Orientation
    {
        horizontal = 0,
        vertical = 1
    };

    explicit TsJuceDynamicDisplayLevelMeter (const juce::String& componentName,
                                             TsMillisecondClock clock = tsWallClockMilliseconds);

    const char* getTypeName() const override { return "TsJuceDynamicDisplayLevelMeter"; }

    // [message thread]
    virtual void resetBallistics();
    virtual void update();

    void setLadderEntry (int entry, float thresholdDb, juce::uint32 argb) noexcept;
    // The colour of the first entry whose threshold is at or above the level.
    juce::uint32 colourOfLevel (float db) const noexcept;

    // Each also tells rangeChanged.
    void setTop (float db) noexcept { m_top = db; rangeChanged(); }
    void setBottom (float db) noexcept { m_bottom = db; rangeChanged(); }
    void setSegmentSize (float db) noexcept { m_segmentSize = db; rangeChanged(); }
    void setOrientation (int orientation) noexcept { m_orientation = orientation; rangeChanged(); }
    void setGap (int pixels) noexcept { m_gap = pixels; rangeChanged(); }
    float getTop() const noexcept { return m_top; }
    float getBottom() const noexcept { return m_bottom; }
    float getSegmentSize() const noexcept { return m_segmentSize; }
    int getOrientation() const noexcept { return m_orientation; }
    int getGap() const noexcept { return m_gap; }

    void setShowPeakMarker (bool on) noexcept { m_bShowPeakMarker = on; }
    void setShowHoldSegment (bool on) noexcept { m_bShowHoldSegment = on; }
    void setBlinkOverTop (bool on) noexcept { m_bBlinkOverTop = on; }
    void setDrawnFromTop (bool on) noexcept { m_bDrawnFromTop = on; }
    // On: the peak marker rests 10 dB below the bottom instead of falling on out of sight.
    void setMarkerClampMargin (bool on) noexcept { m_bMarkerClampMargin = on; }
    // Alphas 0..255; a partial alpha of 0 turns partial lighting off.
    void setAlphas (int lit, int partial, int unlit) noexcept;
    void setFrameColour (juce::uint32 argb) noexcept { m_frameColour = argb; }
    void setBackgroundColour (juce::uint32 argb) noexcept { m_backgroundColour = argb; }

    float getLevel() const noexcept { return m_level; }
    // [render thread] The marker's and the hold segment's levels now.
    float readPeakMarker() noexcept;
    float readHoldSegment() noexcept { return m_hold.read (m_clock()); }

    // The segment from level `upper` down to `lower`, in the meter's pixels.
    juce::Rectangle<float> segmentBounds (float upper, float lower) const noexcept;

    void render (double elapsedMs) override;

protected:
    virtual void rangeChanged() noexcept {}
    virtual void recomputeGeometry();
    std::int64_t now() const noexcept { return m_clock(); }
    // [render thread]
    void fillSegment (float upper, float lower, juce::uint32 argb);

private:
    void drawSegments (float level, float marker, float hold);
    void drawPlaceholder();
    juce::uint32 withAlpha (juce::uint32 argb, int alpha) const noexcept;
    juce::uint32 markerColour (float marker, std::int64_t nowMs) const noexcept;

    TsMillisecondClock m_clock;
    std::array<std::atomic<float>, ladderSize> m_thresholds;
    std::array<std::atomic<juce::uint32>, ladderSize> m_colours;
    std::atomic<float> m_level { TsJuceBallistics::restartDb };
    TsJuceBallistics m_peak { 2.0f, 40.0f / 3.0f, 1.0f }, m_hold { 0.1f, 40.0f / 3.0f, 1.0f };
    std::atomic<bool> m_bShowPeakMarker { true }, m_bShowHoldSegment { false }, m_bBlinkOverTop { true }, m_bDrawnFromTop { false },
        m_bMarkerClampMargin { true };
    std::atomic<int> m_litAlpha { 160 }, m_partialAlpha { 0 }, m_unlitAlpha { 50 };
    std::atomic<juce::uint32> m_backgroundColour { 0 }, m_frameColour { 0 };
    std::atomic<float> m_top { 0.0f }, m_bottom { -60.0f }, m_segmentSize { 1.0f };
    std::atomic<int> m_orientation { vertical }, m_gap { 1 };
};
