#pragma once

#include "dsp/spectral/TsSharedLock.h"
#include "framework/editor/TsJuceOglFont.h"
#include "framework/editor/TsOglComponentTexture.h"
#include "framework/editor/TsOglStateCache.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <memory>

// The editor's full-size OpenGL surface. Its render thread draws the background, then every
// TsOglChildComponent among its children (recursively), then the editor's overlay, once a frame.
// Frames hold the render lock shared and skip themselves when they cannot get it; stopping the
// render thread takes it exclusively.
class TsOglComponent : public juce::Component, public virtual TsOglComponentUser, public juce::OpenGLRenderer
{
public:
    static constexpr std::array<int, 9> fontPixelSizes { 10, 11, 12, 14, 18, 20, 22, 24, 28 };

    TsOglComponent();
    ~TsOglComponent() override;

    // [message thread] Also creates the fonts at the first owner, and hands the owner on to the
    // fonts and the background.
    void setOwner (TsOglEditor* editor) override;

    // [message thread] Waits for a running frame to finish, then detaches the context; its
    // closing deletes every GL object of the surface's users.
    virtual void stopRenderThread();
    void startRenderThread();

    virtual bool mayUploadTextures() const { return true; }

    // [render thread]
    virtual void setUpProjection();
    virtual void drawBackground();

    // [message thread] Held while children join or leave the tree that the render thread walks:
    // waits for a running frame to end, and later frames skip until it is released.
    class ScopedTreeChange
    {
    public:
        explicit ScopedTreeChange (TsOglComponent& surface) noexcept
            : m_guard (surface.m_renderLock, TsSharedLock::Wait::untilGranted)
        {
        }

    private:
        TsSharedLock::ExclusiveGuard m_guard;
    };

    TsSharedLock& getRenderLock() noexcept { return m_renderLock; }
    // [render thread] When the running frame began, in milliseconds of the hi-res counter.
    double getFrameStartMs() const noexcept { return m_frameStartMs; }
    TsOglComponentTexture& getBackground() noexcept { return m_background; }
    // What each frame starts from. Clearing is nearly free on a software renderer, where a
    // window-sized fill is not.
    void setClearColour (juce::uint32 argb) noexcept { m_clearColour.store (argb, std::memory_order_relaxed); }
    TsOglStateCache& getState() noexcept { return m_state; }

    // Null for a size that is not one of fontPixelSizes, or before the first owner.
    TsJuceOglFont* getFont (int pixelSize) const noexcept;

    // [render thread] Drawing for the users, in the current model-view coordinates; each applies
    // the wanted state first.
    void setColour (juce::uint32 argb) noexcept { m_state.setColour (argb); }
    void fillRect (juce::Rectangle<float> area);
    void drawRectOutline (juce::Rectangle<int> area);
    void drawLine (juce::Point<float> from, juce::Point<float> to);
    void drawLineStrip (const juce::Point<float>* points, int count);
    // Colours of the corners, clockwise from the top left.
    void fillGradientQuad (juce::Rectangle<float> area, const std::array<juce::uint32, 4>& cornerColours);
    void drawTexture (TsOglComponentTexture& texture, juce::Rectangle<float> area);
    void drawTexture (TsOglComponentTexture& texture, juce::Rectangle<int> area) { drawTexture (texture, area.toFloat()); }
    // The texture bound last, its corners (u0, v0) top left and (u1, v1) bottom right.
    void drawBoundTexture (juce::Rectangle<float> area, float u0, float v0, float u1, float v1);
    // The texture bound last, as the 3 x 3 cells between the given edges, in one batch.
    using GridEdges = std::array<float, 4>;
    void drawBoundTextureGrid (const GridEdges& xs, const GridEdges& ys, const GridEdges& us, const GridEdges& vs);
    void drawText (int pixelSize, juce::Rectangle<int> box, const juce::String& text,
                   TsOglJustification justification, const TsOglTextColours* markup = nullptr);

    // [message thread] The live GL objects of this surface's users, re-made in a new context and
    // deleted when it closes. Forgetting one hands over the names it still holds, for deletion
    // on the render thread.
    void registerResource (TsOglSurfaceResource& resource);
    void forgetResource (TsOglSurfaceResource& resource, GLuint texture, GLuint frameBuffer);

    void resized() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

private:
    void setUpContext();
    void deleteRetiredNames();
    void renderFrame (TsOglEditor& editor);
    void drawQuad (juce::Rectangle<float> area);

    juce::CriticalSection m_resourceLock;
    juce::Array<TsOglSurfaceResource*> m_resources;
    juce::Array<GLuint> m_retiredTextures, m_retiredFrameBuffers;
    std::atomic<bool> m_bNamesRetired { false };

    TsOglComponentTexture m_background { "<TsOglComponent background>" };
    double m_lastFrameMs = 0.0;
    double m_frameStartMs = 0.0;
    TsSharedLock m_renderLock { "TsOglComponent::renderOpenGL" };
    juce::OpenGLContext m_context;
    std::array<std::unique_ptr<TsJuceOglFont>, fontPixelSizes.size()> m_fonts;
    TsOglStateCache m_state;

    std::atomic<int> m_width { 0 }, m_height { 0 };
    std::atomic<bool> m_bResized { false };
    std::atomic<juce::uint32> m_clearColour { 0xff000000 };
};

// Runs a change of the tree that a surface's render thread walks under its ScopedTreeChange; with
// no surface yet, nothing draws the tree and the change runs as it is.
template <typename Change>
void changeOglTree (TsOglComponent* surface, Change&& change)
{
    if (surface == nullptr)
    {
        change();
        return;
    }
    const TsOglComponent::ScopedTreeChange changing (*surface);
    change();
}
