#pragma once

#include "GlTestSupport.h"
#include "ProcessorTestSupport.h"
#include "editor/ZephraDownmixEditor.h"
#include "tools/zephra-demo-scene/DemoScene.h"

#include <vector>

namespace zephra::test
{
// Mouse input through the window's peer, hit-tested by JUCE as a user's would be.
struct Mouse
{
    explicit Mouse (juce::Component& window) : peer (*window.getPeer()) {}

    void send (juce::Point<float> at, juce::ModifierKeys mods)
    {
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    // Press, move up by `rise` pixels, release.
    void click (juce::Point<float> at, float rise = 0.0f)
    {
        const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);
        send (at, {});
        send (at, held);
        if (rise != 0.0f)
            for (float step = 1.0f; step <= rise; step += 1.0f)
                send (at.translated (0.0f, -step), held);
        send (at.translated (0.0f, -rise), {});
    }

    juce::ComponentPeer& peer;
};

// The product processor with its editor open in a window, as a host shows it, built and closed
// on the message thread; the window's frames can be read back.
struct OpenProductEditor
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    explicit OpenProductEditor (Set input = Set::create7point1(), bool advanced = true)
    {
        onMessageThread ([&] {
            processor = makeProcessor<> (juce::AudioProcessor::wrapperType_Undefined, input);
            // Machine-wide values outlive the processor: start every test from their defaults.
            for (int index = TsJuceProcessorBase::persistentBase;
                 index < TsJuceProcessorBase::persistentBase + processor->getNumPersistentParameters(); ++index)
                setQuietly (*processor, index, processor->getParamRecord (index).defaultValue);
            setQuietly (*processor, 66, advanced ? 1.0f : 0.0f);
            processor->prepareToPlay (sampleRate, blockSize);
            editor.reset (dynamic_cast<ZephraDownmixEditor*> (processor->createEditorIfNeeded()));
            editor->onFrameDrawn = [this] (double) { frameDrawn(); };
            editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            editor->setVisible (true);
        });
        scene = std::make_unique<DemoScene> (sampleRate, input.size());
    }

    ~OpenProductEditor()
    {
        // The editor stops its render thread before its frame callback goes; this outlives both.
        onMessageThread ([&] {
            processor->editorBeingDeleted (editor.get());
            editor.reset();
            processor.reset();
        });
    }

    // [test thread] Plays the demo scene through the processor, standing in for the host's audio thread.
    void play (double seconds)
    {
        juce::AudioBuffer<float> block (processor->getTotalNumInputChannels(), blockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < static_cast<int> (seconds * sampleRate); done += blockSize)
        {
            scene->render (block);
            processor->processBlock (block, midi);
        }
    }

    // [test thread] Plays a steady sine of the given peak level into every input channel.
    void playTone (float gain, double seconds)
    {
        juce::AudioBuffer<float> block (processor->getTotalNumInputChannels(), blockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < static_cast<int> (seconds * sampleRate); done += blockSize)
        {
            for (int c = 0; c < block.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, gain * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (done + i) / sampleRate)));
            processor->processBlock (block, midi);
        }
    }

    // [test thread] The next whole frame after the call; invalid on timeout.
    juce::Image captureFrame (int timeoutMs = 10000)
    {
        captured.reset();
        framesUntilCapture = 2;
        if (! captured.wait (timeoutMs))
            return {};
        const int w = capturedWidth, h = capturedHeight;
        juce::Image frame (juce::Image::RGB, w, h, false);
        const juce::Image::BitmapData out (frame, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto* p = pixels.data() + 4 * (static_cast<size_t> (h - 1 - y) * static_cast<size_t> (w) + static_cast<size_t> (x));
                out.setPixelColour (x, y, juce::Colour (p[2], p[1], p[0]));
            }
        return frame;
    }

    // [test thread] Runs a GUI tick with the GUI stale, on the message thread.
    void refresh()
    {
        onMessageThread ([&] {
            processor->setGuiStale (true);
            editor->timerCallback();
        });
    }

    // [render thread]
    void frameDrawn()
    {
        ++frames;
        if (framesUntilCapture.load() > 0 && --framesUntilCapture == 0)
        {
            GLint viewport[4] {};
            juce::gl::glGetIntegerv (juce::gl::GL_VIEWPORT, viewport);
            capturedWidth = viewport[2];
            capturedHeight = viewport[3];
            pixels.assign (static_cast<size_t> (capturedWidth * capturedHeight * 4), 0);
            juce::gl::glReadPixels (0, 0, capturedWidth, capturedHeight, juce::gl::GL_BGRA, juce::gl::GL_UNSIGNED_BYTE, pixels.data());
            captured.signal();
        }
    }

    bool waitForFrames (int n, int timeoutMs = 10000) const
    {
        const int target = frames.load() + n;
        for (int waited = 0; waited < timeoutMs && frames.load() < target; waited += 5)
            juce::Thread::sleep (5);
        return frames.load() >= target;
    }

    std::unique_ptr<ZephraDownmixProcessor> processor;
    std::unique_ptr<ZephraDownmixEditor> editor;
    std::unique_ptr<DemoScene> scene;
    std::atomic<int> frames { 0 }, framesUntilCapture { 0 };
    int capturedWidth = 0, capturedHeight = 0;
    std::vector<juce::uint8> pixels;
    juce::WaitableEvent captured;
};
} // namespace zephra::test
