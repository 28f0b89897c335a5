#include "GlTestSupport.h"

#include "framework/editor/TsJuceScalableDynamicDisplayLevelMeter.h"

#include <gtest/gtest.h>

namespace
{
std::atomic<std::int64_t> fakeNowMs { 0 };
std::int64_t fakeClock() noexcept { return fakeNowMs.load(); }

struct FixedLevel : TsJuceLevelSource
{
    float readLevelDb() noexcept override { return level.load(); }
    std::atomic<float> level { -200.0f };
};

// A meter on the fake clock, 60 dB over 60 pixels, fed from a settable level.
struct MeterOnFakeClock
{
    MeterOnFakeClock()
    {
        fakeNowMs = 100000;
        meter.setSource (&source);
        meter.setSize (10, 60);
    }

    void feed (float db)
    {
        source.level = db;
        meter.update();
    }

    FixedLevel source;
    TsJuceScalableDynamicDisplayLevelMeter meter { "m_meterTest", fakeClock };
};

TEST (LevelMeterDisplay, PeakMarkerHoldsTwoSecondsThenFallsAtTheStandardRate)
{
    MeterOnFakeClock m;
    m.feed (-10.0f);
    m.feed (-30.0f);
    EXPECT_FLOAT_EQ (m.meter.readPeakMarker(), -10.0f) << "a lower level does not replace the peak";

    fakeNowMs += 1990;
    EXPECT_FLOAT_EQ (m.meter.readPeakMarker(), -10.0f) << "still holding";
    fakeNowMs += 10 + 1500;
    EXPECT_NEAR (m.meter.readPeakMarker(), -10.0f - 1.5f * 40.0f / 3.0f, 0.01f);
    fakeNowMs += 750;
    EXPECT_NEAR (m.meter.readPeakMarker(), -10.0f - 2.25f * 40.0f / 3.0f, 0.01f) << "the fall goes on from the last read";

    m.feed (-12.0f);
    EXPECT_FLOAT_EQ (m.meter.readPeakMarker(), -12.0f) << "a new peak is taken at once and held again";
    fakeNowMs += 1000;
    EXPECT_FLOAT_EQ (m.meter.readPeakMarker(), -12.0f);

    m.meter.resetBallistics();
    EXPECT_FLOAT_EQ (m.meter.readPeakMarker(), -70.0f) << "the marker rests 10 dB below the bottom";
    m.meter.setMarkerClampMargin (false);
    EXPECT_FLOAT_EQ (m.meter.readPeakMarker(), TsJuceBallistics::restartDb);
    m.feed (-20.0f);
    fakeNowMs += 1000;
    EXPECT_NEAR (m.meter.readHoldSegment(), -20.0f - 0.9f * 40.0f / 3.0f, 0.01f) << "the hold segment holds 0.1 s";
}

TEST (LevelMeterDisplay, LadderPicksTheFirstThresholdAtOrAboveTheLevel)
{
    MeterOnFakeClock m;
    EXPECT_EQ (m.meter.colourOfLevel (-20.0f), TsJuceDynamicDisplayLevelMeter::defaultColour);
    EXPECT_EQ (m.meter.colourOfLevel (149.0f), TsJuceDynamicDisplayLevelMeter::defaultColour);

    m.meter.setLadderEntry (0, -20.0f, 0xff00ff00);
    m.meter.setLadderEntry (1, -6.0f, 0xffffff00);
    m.meter.setLadderEntry (2, 0.0f, 0xffff0000);
    EXPECT_EQ (m.meter.colourOfLevel (-20.0f), 0xff00ff00u) << "a threshold includes its own level";
    EXPECT_EQ (m.meter.colourOfLevel (-19.9f), 0xffffff00u);
    EXPECT_EQ (m.meter.colourOfLevel (0.5f), TsJuceDynamicDisplayLevelMeter::defaultColour);
}

TEST (LevelMeterDisplay, SegmentGeometryKeepsAtLeastOnePixel)
{
    MeterOnFakeClock m;
    EXPECT_EQ (m.meter.segmentBounds (0.0f, -1.0f), juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 1.0f))
        << "a 1 dB segment of 1 pixel minus a 1 pixel gap";
    EXPECT_EQ (m.meter.segmentBounds (-10.0f, -20.0f), juce::Rectangle<float> (0.0f, 10.0f, 10.0f, 9.0f));

    m.meter.setOrientation (TsJuceDynamicDisplayLevelMeter::horizontal);
    m.meter.setSize (60, 10);
    EXPECT_EQ (m.meter.segmentBounds (-10.0f, -20.0f), juce::Rectangle<float> (40.0f, 0.0f, 9.0f, 10.0f));
}

// Draws a meter in a window and reads the frame back.
struct DrawnMeter
{
    explicit DrawnMeter (float segmentDb)
    {
        fakeNowMs = 100000;
        onMessageThread ([&] {
            editor = std::make_unique<GlTestEditor> (40, 70);
            meter = &editor->add (std::make_unique<TsJuceScalableDynamicDisplayLevelMeter> ("m_meterDrawn", fakeClock));
            meter->setBounds (10, 5, 20, 60);
            meter->setSegmentSize (segmentDb);
            meter->setSource (&source);
            editor->show();
        });
    }

    ~DrawnMeter()
    {
        onMessageThread ([&] { editor.reset(); });
    }

    juce::Image frameWithLevel (float db)
    {
        source.level = db;
        onMessageThread ([&] { meter->update(); });
        return editor->captureFrame();
    }

    FixedLevel source;
    std::unique_ptr<GlTestEditor> editor;
    TsJuceScalableDynamicDisplayLevelMeter* meter = nullptr;
};

TEST (LevelMeterDisplay, OverTheTopLightsEverySegmentAndTheMarkerBlinksWhite)
{
    DrawnMeter drawn (6.0f);
    const auto grey = juce::Colour (TsJuceDynamicDisplayLevelMeter::defaultColour);
    // Lit segments: the ladder colour at alpha 160 over black, whatever curve the blending takes.
    const auto isLitGrey = [&] (juce::Colour c) {
        return c.getRed() == c.getGreen() && c.getGreen() == c.getBlue() && c.getRed() > 50 && c.getRed() < grey.getRed();
    };

    fakeNowMs = 100100; // 100 ms into a 500 ms period: white
    auto frame = drawn.frameWithLevel (3.0f);
    ASSERT_TRUE (frame.isValid());
    const auto near = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 && std::abs (a.getBlue() - b.getBlue()) <= 2;
    };
    EXPECT_TRUE (near (frame.getPixelAt (20, 7), juce::Colours::white)) << "the top segment carries the marker";
    for (int y : { 20, 38, 62 })
        EXPECT_TRUE (isLitGrey (frame.getPixelAt (20, y))) << "lit in the default ladder colour at y " << y
                                                                << ": " << frame.getPixelAt (20, y).toDisplayString (true);

    fakeNowMs = 100300;
    frame = drawn.frameWithLevel (3.0f);
    EXPECT_TRUE (near (frame.getPixelAt (20, 7), grey)) << "the other half period shows the ladder colour, opaque";
}

TEST (LevelMeterDisplay, LitSegmentsStopAtTheLevelAndGapsStayDark)
{
    DrawnMeter drawn (6.0f);
    const auto frame = drawn.frameWithLevel (-30.0f);
    ASSERT_TRUE (frame.isValid());
    const auto brightness = [&] (int y) { return frame.getPixelAt (20, y).getBrightness(); };
    EXPECT_GT (brightness (60), brightness (20)) << "below the level lit, above it unlit";
    EXPECT_LT (brightness (10), 0.01f + brightness (20));
    EXPECT_EQ (frame.getPixelAt (20, 5 + 5), juce::Colours::black) << "the gap below the top segment";
}
} // namespace

namespace
{
// Pixels clearly brighter than an unlit segment inside the area, skipping the column or row of a mark.
int brightPixels (const juce::Image& frame, juce::Rectangle<int> area, juce::Point<int> markAt, bool vertical)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if ((vertical ? y != markAt.y : x != markAt.x) && frame.getPixelAt (x, y).getBrightness() > 0.5f)
                ++count;
    return count;
}

TEST (LevelMeterDisplay, ScaleNumbersSitAtTheirMarksInBothOrientations)
{
    for (const bool vertical : { true, false })
    {
        FixedLevel source;
        std::unique_ptr<GlTestEditor> editor;
        TsJuceScalableDynamicDisplayLevelMeter* meter = nullptr;
        onMessageThread ([&] {
            editor = std::make_unique<GlTestEditor> (200, 200);
            meter = &editor->add (std::make_unique<TsJuceScalableDynamicDisplayLevelMeter> ("m_meterScaled", fakeClock));
            meter->setOrientation (vertical ? TsJuceDynamicDisplayLevelMeter::vertical : TsJuceDynamicDisplayLevelMeter::horizontal);
            meter->setBounds (vertical ? juce::Rectangle<int> (10, 10, 30, 180) : juce::Rectangle<int> (10, 10, 180, 30));
            meter->setSource (&source);
            meter->setScaleColour (0xffffffff);
            meter->setShowScale (true, 20.0f);
            meter->setShowNumbers (true);
            editor->show();
        });
        const auto frame = editor->captureFrame();
        ASSERT_TRUE (frame.isValid());
        // The -20 dB mark lies a third of the way in from the top end: 60 pixels.
        const juce::Point<int> mark = vertical ? juce::Point<int> (25, 10 + 60) : juce::Point<int> (10 + 120, 25);
        const auto numberArea = vertical ? juce::Rectangle<int> (10, mark.y - 6, 30, 12) : juce::Rectangle<int> (mark.x - 12, 10, 24, 30);
        const auto between = vertical ? numberArea.translated (0, 30) : numberArea.translated (-30, 0);
        EXPECT_GT (brightPixels (frame, numberArea, mark, vertical), 10) << (vertical ? "vertical" : "horizontal");
        EXPECT_EQ (brightPixels (frame, between, mark, vertical), 0) << (vertical ? "vertical" : "horizontal");
        onMessageThread ([&] { editor.reset(); });
    }
}
} // namespace
