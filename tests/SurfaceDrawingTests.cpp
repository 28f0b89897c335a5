#include "GlTestSupport.h"

#include "framework/editor/TsJuceFrameBuffer.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour black (0xff000000), green (0xff00ff00), white (0xffffffff);

// Draws a green top-left quadrant into its frame buffer, then the buffer over its bounds.
class GlTestBufferedChild : public TsOglChildComponent
{
public:
    void setOwner (TsOglEditor* editor) override
    {
        TsOglChildComponent::setOwner (editor);
        m_buffer.setOwner (editor);
    }

    void render (double) override
    {
        auto* surface = getSurface();
        if (! m_buffer.begin (getWidth(), getHeight()))
            return;
        surface->setColour (green.getARGB());
        surface->fillRect ({ 0.0f, 0.0f, getWidth() / 2.0f, getHeight() / 2.0f });
        m_buffer.end();

        surface->setColour (white.getARGB());
        m_buffer.draw (getLocalBounds().toFloat());
    }

private:
    TsJuceFrameBuffer m_buffer;
};

// A thick line, then one of width 0 across row 5, and a one-pixel outline from row 25 down.
class GlTestLines : public TsOglChildComponent
{
public:
    void render (double) override
    {
        auto* surface = getSurface();
        auto& state = surface->getState();
        const auto width = static_cast<float> (getWidth());
        surface->setColour (white.getARGB());
        state.wanted().lineWidth = 3.0f;
        surface->drawLine ({ 0.0f, 15.5f }, { width, 15.5f });
        state.wanted().lineWidth = 0.0f;
        surface->drawLine ({ 0.0f, 5.5f }, { width, 5.5f });
        surface->drawRectOutline (getLocalBounds().withTrimmedTop (25));
    }
};

std::unique_ptr<GlTestEditor> openScene()
{
    std::unique_ptr<GlTestEditor> editor;
    onMessageThread ([&] {
        editor = std::make_unique<GlTestEditor> (200, 100);
        editor->add (std::make_unique<GlTestBufferedChild>()).setBounds (0, 0, 100, 60);
        editor->add (std::make_unique<GlTestLines>()).setBounds (110, 0, 80, 40);
        const TsOglTextColours markup { white.getARGB(), green.getARGB() };
        editor->add (std::make_unique<GlTestLabel> (12, "Trim #Ls", TsOglJustification::centred, 0, &markup))
            .setBounds (0, 70, 200, 20);
        editor->show();
    });
    return editor;
}
}

TEST (SurfaceDrawing, FrameBufferContentLandsUprightAndThinLinesStayOnePixelWide)
{
    auto editor = openScene();
    const auto frame = editor->captureFrame();
    ASSERT_TRUE (frame.isValid());

    EXPECT_EQ (findInk (frame, { 0, 0, 100, 60 }, black), juce::Rectangle<int> (0, 0, 50, 30));
    EXPECT_EQ (frame.getPixelAt (25, 15), green);

    EXPECT_EQ (findInk (frame, { 110, 0, 80, 10 }, black), juce::Rectangle<int> (110, 5, 80, 1));
    const auto inside = juce::Rectangle<int> (110, 25, 80, 15).reduced (1);
    EXPECT_EQ (findInk (frame, inside, black), juce::Rectangle<int>());
    EXPECT_EQ (findInk (frame, inside.expanded (1), black), inside.expanded (1));
    EXPECT_EQ (editor->getFirstGlError(), 0u);

    onMessageThread ([&] { editor.reset(); });
}

TEST (SurfaceDrawing, FramesAllocateNothingOnceRunning)
{
    auto editor = openScene();
    ASSERT_TRUE (editor->waitForFrames (5));

    editor->countRenderThreadAllocations (true);
    ASSERT_TRUE (editor->waitForFrames (2));
    zephra::test::countedAllocations = 0;
    ASSERT_TRUE (editor->waitForFrames (20));
    EXPECT_EQ (zephra::test::countedAllocations.load(), 0);
    editor->countRenderThreadAllocations (false);

    onMessageThread ([&] { editor.reset(); });
}
