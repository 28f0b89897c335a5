#include "GlTestSupport.h"

#include <gtest/gtest.h>

#include <future>

namespace
{
// Holds the render thread inside its first render until released.
class GlTestBlockingChild : public TsOglChildComponent
{
public:
    void render (double) override
    {
        if (m_blocked.exchange (true))
            return;
        entered.signal();
        release.wait (10000);
        left = true;
    }

    juce::WaitableEvent entered, release;
    std::atomic<bool> left { false };

private:
    std::atomic<bool> m_blocked { false };
};

const juce::Colour backgroundColour (0xff204060);

juce::Image makeBackground (int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, false);
    image.clear (image.getBounds(), backgroundColour);
    return image;
}
}

TEST (SurfaceLifecycle, OwnerChangeWaitsUntilTheRenderThreadHasLeftTheChild)
{
    std::unique_ptr<GlTestEditor> editor;
    GlTestBlockingChild* child = nullptr;
    onMessageThread ([&] {
        editor = std::make_unique<GlTestEditor> (100, 100);
        child = &editor->add (std::make_unique<GlTestBlockingChild>());
        child->setBounds (0, 0, 50, 50);
        editor->show();
    });
    ASSERT_TRUE (child->entered.wait (10000));

    auto ownerCleared = std::async (std::launch::async, [child] {
        child->setOwner (nullptr);
        return child->left.load();
    });
    EXPECT_EQ (ownerCleared.wait_for (std::chrono::milliseconds (100)), std::future_status::timeout);
    EXPECT_EQ (child->getOwner(), editor.get());

    child->release.signal();
    EXPECT_TRUE (ownerCleared.get()) << "setOwner returned while the child was still being drawn";
    EXPECT_EQ (child->getSurface(), nullptr);

    onMessageThread ([&] { editor.reset(); });
}

TEST (SurfaceLifecycle, TexturesAreUploadedAgainWhenTheContextIsAttachedAgain)
{
    std::unique_ptr<GlTestEditor> editor;
    onMessageThread ([&] {
        editor = std::make_unique<GlTestEditor> (200, 60);
        editor->surface().getBackground().setImage (makeBackground (200, 60));
        editor->add (std::make_unique<GlTestLabel> (18, "Downmix", TsOglJustification::centred, 0xffffffff))
            .setBounds (0, 10, 200, 40);
        editor->show();
    });
    auto& surface = editor->surface();
    const auto& atlas = surface.getFont (18)->getAtlas();

    for (const char* pass : { "first context", "second context" })
    {
        SCOPED_TRACE (pass);
        const auto frame = editor->captureFrame();
        ASSERT_TRUE (frame.isValid());
        EXPECT_EQ (frame.getPixelAt (2, 2), backgroundColour);
        EXPECT_FALSE (findInk (frame, { 0, 10, 200, 40 }, backgroundColour).isEmpty());
        EXPECT_NE (atlas.getTextureId(), 0u);
        EXPECT_NE (surface.getBackground().getTextureId(), 0u);

        onMessageThread ([&] { surface.stopRenderThread(); });
        EXPECT_EQ (atlas.getTextureId(), 0u) << "closing the context deletes every texture";
        EXPECT_EQ (surface.getBackground().getTextureId(), 0u);
        onMessageThread ([&] { surface.startRenderThread(); });
    }

    onMessageThread ([&] { editor.reset(); });
}

// Teardown holds the lock exclusively: frames skip themselves, and nothing that only reads the
// surface's state waits for it. Frames themselves only ever hold it shared.
TEST (SurfaceLifecycle, FramesSkipWhileTheRenderLockIsHeldAndReadersNeverTakeIt)
{
    std::unique_ptr<GlTestEditor> editor;
    onMessageThread ([&] {
        editor = std::make_unique<GlTestEditor> (100, 100);
        editor->show();
    });
    auto& surface = editor->surface();
    ASSERT_TRUE (editor->waitForFrames (3));
    EXPECT_TRUE (editor->wasGuiTimerStarted());

    for (int i = 0; i < 200; ++i)
    {
        const TsSharedLock::SharedGuard reader (surface.getRenderLock(), TsSharedLock::Wait::tryOnce);
        ASSERT_TRUE (reader.isGranted()) << "a frame held the render lock exclusively";
    }

    {
        const TsSharedLock::ExclusiveGuard teardown (surface.getRenderLock(), TsSharedLock::Wait::untilGranted);
        ASSERT_TRUE (teardown.isGranted());
        juce::Thread::sleep (50); // a frame that began before the lock was taken ends here
        const int framesBefore = editor->getFrameCount();

        auto reads = std::async (std::launch::async, [&surface] {
            return surface.getOwner() != nullptr && surface.getFont (10) != nullptr
                   && surface.getFont (10)->getTextWidth ("LFE") > 0 && ! surface.getBackground().getName().isEmpty();
        });
        ASSERT_EQ (reads.wait_for (std::chrono::seconds (2)), std::future_status::ready);
        EXPECT_TRUE (reads.get());

        juce::Thread::sleep (100);
        EXPECT_EQ (editor->getFrameCount(), framesBefore);
    }
    EXPECT_TRUE (editor->waitForFrames (3)) << "frames resume once the lock is free";

    onMessageThread ([&] { editor.reset(); });
}

TEST (SurfaceLifecycle, ASurfaceWithoutOwnerDrawsNothing)
{
    std::unique_ptr<GlTestEditor> editor;
    onMessageThread ([&] {
        editor = std::make_unique<GlTestEditor> (100, 100);
        editor->surface().setOwner (nullptr);
        editor->show();
    });
    EXPECT_FALSE (editor->waitForFrames (1, 500));
    EXPECT_FALSE (editor->wasGuiTimerStarted());

    onMessageThread ([&] {
        editor->surface().setOwner (editor.get());
    });
    EXPECT_TRUE (editor->waitForFrames (1));

    onMessageThread ([&] { editor.reset(); });
}

// A panel in the bottom-right corner must land there at every size the editor takes.
TEST (SurfaceLifecycle, ResizingMapsTheSurfacePixelsAnew)
{
    const juce::Colour green (0xff00ff00);
    std::unique_ptr<GlTestEditor> editor;
    juce::Component* corner = nullptr;
    onMessageThread ([&] {
        editor = std::make_unique<GlTestEditor> (100, 100);
        corner = &editor->add (std::make_unique<GlTestPanel> (green.getARGB()));
        editor->show();
    });

    for (const auto size : { juce::Point<int> (100, 100), juce::Point<int> (260, 180), juce::Point<int> (80, 60) })
    {
        SCOPED_TRACE (size.toString());
        const juce::Rectangle<int> expected (size.x - 20, size.y - 20, 20, 20);
        onMessageThread ([&] {
            editor->setSize (size.x, size.y);
            const TsOglComponent::ScopedTreeChange moving (editor->surface());
            corner->setBounds (expected);
        });
        const auto frame = editor->captureFrame();
        ASSERT_TRUE (frame.isValid());
        EXPECT_EQ (findInk (frame, frame.getBounds(), juce::Colours::black), expected);
    }

    onMessageThread ([&] { editor.reset(); });
}
