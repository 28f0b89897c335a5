#pragma once

#include "AllocationCounting.h"
#include "framework/editor/TsJuceOglFontUser.h"
#include "framework/editor/TsOglChildComponent.h"
#include "framework/editor/TsOglComponent.h"
#include "framework/editor/TsOglEditor.h"
#include "framework/editor/TsOglFrameCapture.h"
#include "tools/common/OnMessageThread.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>

// [test thread] True as soon as the condition holds; false after timeoutMs.
inline bool waitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    for (int waited = 0; waited < timeoutMs; waited += 5)
    {
        if (condition())
            return true;
        juce::Thread::sleep (5);
    }
    return false;
}

// A window standing in for the editor base: it owns the surface, covers it, and reads the
// frame back on the render thread after everything else was drawn.
class GlTestEditor : public juce::Component, public TsOglEditor
{
public:
    GlTestEditor (int width, int height)
    {
        m_surface.setName ("Base OpenGL Component");
        addAndMakeVisible (m_surface);
        setSize (width, height);
        m_surface.setOwner (this);
    }

    ~GlTestEditor() override
    {
        m_surface.stopRenderThread();
        m_children.clear();
        removeFromDesktop();
    }

    template <typename Child>
    Child& add (std::unique_ptr<Child> child, juce::Component* parent = nullptr)
    {
        auto& added = *child;
        const TsOglComponent::ScopedTreeChange changing (m_surface);
        (parent != nullptr ? *parent : static_cast<juce::Component&> (m_surface)).addAndMakeVisible (added);
        added.setOwner (this);
        m_children.add (child.release());
        return added;
    }

    void show()
    {
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        setVisible (true);
    }

    void resized() override { m_surface.setBounds (getLocalBounds()); }

    TsOglComponent& surface() noexcept { return m_surface; }
    int getFrameCount() const noexcept { return m_frames.load(); }
    bool wasGuiTimerStarted() const noexcept { return m_timerStarted.load(); }

    // [test thread] Waits for a frame that began after the call; an invalid image on timeout.
    juce::Image captureFrame (int timeoutMs = 10000) { return m_capture.capture (getWidth(), getHeight(), timeoutMs); }

    // [test thread] True once n frames have been drawn after the call.
    bool waitForFrames (int n, int timeoutMs = 10000) const
    {
        const int target = getFrameCount() + n;
        for (int waited = 0; waited < timeoutMs; waited += 5)
        {
            if (getFrameCount() >= target)
                return true;
            juce::Thread::sleep (5);
        }
        return false;
    }

    // [test thread] From the next frame's overlay on, the render thread counts what it allocates.
    void countRenderThreadAllocations (bool on) noexcept { m_countAllocations = on; }

    bool isGuiTimerRunning() const override { return m_timerStarted.load(); }
    void startGuiTimer() override { m_timerStarted = true; }

    // The first OpenGL error raised by anything the frames drew; 0 when there was none.
    GLenum getFirstGlError() const noexcept { return m_firstGlError.load(); }

    void renderOverlay (double) override
    {
        zephra::test::countAllocationsOnThisThread (m_countAllocations.load());
        if (const auto error = juce::gl::glGetError(); error != juce::gl::GL_NO_ERROR && m_firstGlError.load() == 0)
            m_firstGlError = error;
        ++m_frames;
        m_capture.frameDrawn();
    }

    TsOglComponent* getOglSurface() noexcept override { return &m_surface; }

private:
    TsOglComponent m_surface;
    juce::OwnedArray<juce::Component> m_children;
    std::atomic<int> m_frames { 0 };
    std::atomic<bool> m_timerStarted { false };
    std::atomic<bool> m_countAllocations { false };
    std::atomic<GLenum> m_firstGlError { 0 };
    TsOglFrameCapture m_capture;
};

// Fills itself with one colour.
class GlTestPanel : public TsOglChildComponent
{
public:
    explicit GlTestPanel (juce::uint32 argb) : m_colour (argb) {}

    void render (double) override
    {
        auto* surface = getSurface();
        surface->setColour (m_colour);
        surface->fillRect (getLocalBounds().toFloat());
    }

private:
    juce::uint32 m_colour;
};

// Draws one text into its bounds, in one colour or with markup in two.
class GlTestLabel : public TsOglChildComponent, public TsJuceOglFontUser
{
public:
    GlTestLabel (int pixelSize, juce::String text, TsOglJustification justification, juce::uint32 argb,
                 const TsOglTextColours* markup = nullptr)
        : m_text (std::move (text)), m_justification (justification)
    {
        setFontSize (pixelSize);
        setTextColours (argb, argb);
        if (markup != nullptr)
        {
            setTextColours (markup->normal, markup->alternate);
            setMarkup (true);
        }
    }

    void render (double) override { drawText (getLocalBounds(), m_text, m_justification); }

private:
    juce::String m_text;
    TsOglJustification m_justification;
};

// The bounding box of the pixels in `area` that differ from `background`.
inline juce::Rectangle<int> findInk (const juce::Image& frame, juce::Rectangle<int> area, juce::Colour background)
{
    int left = area.getRight(), right = area.getX() - 1, top = area.getBottom(), bottom = area.getY() - 1;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (frame.getPixelAt (x, y) != background)
            {
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }
    return right < left ? juce::Rectangle<int>() : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
}
