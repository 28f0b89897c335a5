#include "GlTestSupport.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour black (0xff000000);

bool writePng (const juce::Image& frame, const char* name)
{
    // A file output stream appends to what is there.
    const auto file = juce::File (ZEPHRA_GL_TEST_OUTPUT_DIR).getChildFile (name);
    file.deleteFile();
    const auto stream = file.createOutputStream();
    return stream != nullptr && juce::PNGImageFormat().writeImageToStream (frame, *stream);
}

bool containsColour (const juce::Image& frame, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = frame.getPixelAt (x, y);
            if (std::abs (pixel.getRed() - colour.getRed()) <= tolerance
                && std::abs (pixel.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (pixel.getBlue() - colour.getBlue()) <= tolerance)
                return true;
        }
    return false;
}
}

// Also writes the frame to gl-text-frame.png in the build folder, to be looked at.
TEST (SurfaceRendering, TextSitsInItsBoxAsJustifiedInTheTextColour)
{
    struct Case
    {
        TsOglJustification justification;
        juce::Rectangle<int> box;
    };
    const Case cases[] { { TsOglJustification::left, { 40, 10, 300, 30 } },
                         { TsOglJustification::right, { 40, 50, 300, 30 } },
                         { TsOglJustification::centred, { 40, 90, 300, 30 } } };
    const juce::String text ("Ls Rs LFE -3.0 dB");
    const juce::Colour textColour (0xff40e0ff);
    constexpr int pixelSize = 14;

    std::unique_ptr<GlTestEditor> editor;
    onMessageThread ([&] {
        editor = std::make_unique<GlTestEditor> (520, 390);
        for (const auto& c : cases)
            editor->add (std::make_unique<GlTestLabel> (pixelSize, text, c.justification, textColour.getARGB()))
                .setBounds (c.box);

        int y = 140;
        for (const int size : TsOglComponent::fontPixelSizes)
        {
            editor->add (std::make_unique<GlTestLabel> (size, juce::String (size) + " px  Zephra Downmix: Ls Rs Lsr Rsr LFE  -12.5 dB",
                                                        TsOglJustification::left, 0xffffffff))
                .setBounds (10, y, 500, size + 4);
            y += size + 4;
        }
        const TsOglTextColours markup { 0xffffffff, 0xffffb000 };
        editor->add (std::make_unique<GlTestLabel> (14, "Monitor: #Output #Downmix", TsOglJustification::left, 0, &markup))
            .setBounds (10, y + 4, 500, 20);
        editor->show();
    });

    const auto frame = editor->captureFrame();
    ASSERT_TRUE (frame.isValid()) << "no frame was rendered";
    ASSERT_TRUE (writePng (frame, "gl-text-frame.png"));

    EXPECT_EQ (editor->getFirstGlError(), 0u);

    const int textWidth = editor->surface().getFont (pixelSize)->getTextWidth (text);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (static_cast<int> (c.justification));
        const auto ink = findInk (frame, c.box.expanded (8), black);
        ASSERT_FALSE (ink.isEmpty());
        EXPECT_TRUE (c.box.contains (ink)) << ink.toString();
        EXPECT_GE (ink.getWidth(), textWidth - 4);
        EXPECT_LE (ink.getWidth(), textWidth);
        EXPECT_NEAR (ink.getCentreY(), c.box.getCentreY(), 3);
        EXPECT_TRUE (containsColour (frame, ink, textColour, 8));

        switch (c.justification)
        {
            case TsOglJustification::left:    EXPECT_NEAR (ink.getX(), c.box.getX(), 2); break;
            case TsOglJustification::right:   EXPECT_NEAR (ink.getRight(), c.box.getRight(), 2); break;
            case TsOglJustification::centred: EXPECT_NEAR (ink.getCentreX(), c.box.getCentreX(), 2); break;
        }
    }

    onMessageThread ([&] { editor.reset(); });
}

// The red components must stay invisible: each is hidden itself or sits in a hidden parent.
TEST (SurfaceRendering, HiddenComponentsAndTheirChildrenDrawNothing)
{
    const juce::Colour red (0xffff0000), green (0xff00ff00);
    std::unique_ptr<GlTestEditor> editor;
    onMessageThread ([&] {
        editor = std::make_unique<GlTestEditor> (200, 100);
        auto& shownParent = editor->add (std::make_unique<GlTestPanel> (0xff303030));
        shownParent.setBounds (0, 0, 100, 100);
        editor->add (std::make_unique<GlTestPanel> (red.getARGB()), &shownParent).setBounds (10, 10, 30, 30);
        shownParent.getChildComponent (0)->setVisible (false);
        editor->add (std::make_unique<GlTestPanel> (green.getARGB()), &shownParent).setBounds (50, 50, 30, 30);

        auto& hiddenParent = editor->add (std::make_unique<GlTestPanel> (red.getARGB()));
        hiddenParent.setBounds (100, 0, 100, 100);
        editor->add (std::make_unique<GlTestPanel> (red.getARGB()), &hiddenParent).setBounds (10, 10, 30, 30);
        hiddenParent.setVisible (false);
        editor->show();
    });

    const auto frame = editor->captureFrame();
    ASSERT_TRUE (frame.isValid());
    EXPECT_FALSE (containsColour (frame, frame.getBounds(), red, 0));
    // Children draw in their own coordinates, offset by their parent's position.
    EXPECT_EQ (findInk (frame, { 0, 0, 100, 100 }, juce::Colour (0xff303030)), juce::Rectangle<int> (50, 50, 30, 30));
    EXPECT_EQ (findInk (frame, { 100, 0, 100, 100 }, black), juce::Rectangle<int>());

    onMessageThread ([&] { editor.reset(); });
}
