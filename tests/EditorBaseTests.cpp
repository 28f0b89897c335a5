#include "GlTestSupport.h"
#include "ProcessorTestSupport.h"

#include "framework/editor/TsJuceEditorBase.h"

#include <gtest/gtest.h>

#include <thread>

using namespace zephra::test;

namespace
{
class TestControl : public TsJuceControl
{
public:
    using TsJuceControl::TsJuceControl;
};

// An editor built on the base as a product would build it: controls on the surface, bound to
// parameters; its overlay reports whether the font atlas lives in the current context.
class TestEditor : public TsJuceEditorBase
{
public:
    explicit TestEditor (TsJuceProcessorBase& processor) : TsJuceEditorBase (processor)
    {
        for (auto* control : { &trim, &inverted, &unbound })
            addControl (*control);
        inverted.setInverted (true);
        trim.bind (Index::trimC, *this);
        inverted.bind (Index::trimMid, *this);
        unbound.bind (TsJuceControl::noParameter, *this);
        setSize (200, 100);
    }

    ~TestEditor() override { stopRendering(); }

    void updateEditorSize() override {}
    void showParameterReadout (const juce::String& text, int) override { readouts.add (text); }

    void renderProductOverlay() override
    {
        auto& surface = *getOglSurface();
        surface.drawText (10, { 0, 0, 100, 12 }, "Zephra", TsOglJustification::left);
        const auto atlas = surface.getFont (10)->getAtlas().getTextureId();
        atlasLive = atlas != 0 && juce::gl::glIsTexture (atlas) == juce::gl::GL_TRUE;
        ++frames;
    }

    TestControl trim { "m_dragTrimC" }, inverted { "m_dragTrimMid" }, unbound { "m_btnAbout" };
    juce::StringArray readouts;
    std::atomic<bool> atlasLive { false };
    std::atomic<int> frames { 0 };
};

struct EditorTestProcessor : ZephraDownmixProcessor
{
    juce::AudioProcessorEditor* createEditor() override { return new TestEditor (*this); }
};

// A processor and its editor as a host holds them, built and closed on the message thread.
struct OpenEditor
{
    explicit OpenEditor (bool shown = false)
    {
        onMessageThread ([&] {
            processor = makeProcessor<EditorTestProcessor>();
            open (shown);
        });
    }

    ~OpenEditor()
    {
        onMessageThread ([&] {
            close();
            processor.reset();
        });
    }

    // [message thread]
    void open (bool shown)
    {
        editor = dynamic_cast<TestEditor*> (processor->createEditorIfNeeded());
        if (shown)
        {
            editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            editor->setVisible (true);
        }
    }

    // [message thread]
    void close()
    {
        processor->editorBeingDeleted (editor);
        delete editor;
        editor = nullptr;
    }

    // [message thread] One tick with the GUI stale.
    void refresh()
    {
        processor->setGuiStale (true);
        editor->timerCallback();
    }

    std::unique_ptr<ZephraDownmixProcessor> processor;
    TestEditor* editor = nullptr;
};

int countAlertWindows()
{
    int count = 0;
    onMessageThread ([&] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            count += dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)) != nullptr ? 1 : 0;
    });
    return count;
}
} // namespace

TEST (EditorBase, BindsOnlyControlsWithAParameterAndUnboundOnesWriteNothing)
{
    OpenEditor open;
    onMessageThread ([&] {
        auto& editor = *open.editor;
        EXPECT_EQ (editor.getBoundControls(), (juce::Array<TsJuceControl*> { &editor.trim, &editor.inverted }));

        HostNotifications host;
        open.processor->addListener (&host);
        editor.unbound.beginGesture();
        EXPECT_EQ (open.processor->getCurrentTransactionName(), "m_btnAbout") << "an unbound gesture is still one undo step";
        editor.unbound.setValue (0.5f, true);
        editor.unbound.endGesture();
        EXPECT_TRUE (host.changed.isEmpty());
        EXPECT_TRUE (host.begun.isEmpty());

        editor.trim.beginGesture();
        EXPECT_TRUE (open.processor->getParamRecord (Index::trimC).isTouchedByGui());
        editor.trim.setValue (0.3f, true);
        editor.trim.endGesture();
        EXPECT_FALSE (open.processor->getParamRecord (Index::trimC).isTouchedByGui());
        EXPECT_FLOAT_EQ (open.processor->getParameterValue (Index::trimC), 0.3f);
        EXPECT_EQ (host.begun, juce::Array<int> { Index::trimC });
        EXPECT_EQ (host.ended, juce::Array<int> { Index::trimC });
        EXPECT_EQ (open.processor->getCurrentTransactionName(), "m_dragTrimC");

        editor.trim.bind (TsJuceControl::noParameter, editor);
        EXPECT_FALSE (editor.getBoundControls().contains (&editor.trim));
        open.processor->removeListener (&host);
    });
}

TEST (EditorBase, InvertedControlShowsAndWritesTheComplement)
{
    OpenEditor open;
    onMessageThread ([&] {
        auto& editor = *open.editor;
        setQuietly (*open.processor, Index::trimMid, 0.25f);
        open.refresh();
        EXPECT_FLOAT_EQ (editor.inverted.getValue(), 0.75f);

        HostNotifications host;
        open.processor->addListener (&host);
        editor.inverted.setValue (0.7f, false);
        editor.inverted.setValue (0.75f, true);
        EXPECT_TRUE (host.changed.isEmpty()) << "the parameter already was 1 - 0.75";
        editor.inverted.setValue (0.6f, true);
        EXPECT_FLOAT_EQ (open.processor->getParameterValue (Index::trimMid), 0.4f);
        open.processor->removeListener (&host);
    });
}

TEST (EditorBase, ATickThatCannotTakeTheGuiLockLeavesTheStaleFlagForTheNext)
{
    OpenEditor open;
    onMessageThread ([&] {
        auto& editor = *open.editor;
        open.refresh();
        editor.readouts.clear();
        setQuietly (*open.processor, Index::trimC, 0.8f);
        ASSERT_TRUE (open.processor->isGuiStale());
        {
            const TsSharedLock::ExclusiveGuard reentered (editor.getGuiLock(), TsSharedLock::Wait::tryOnce);
            editor.timerCallback();
        }
        EXPECT_TRUE (open.processor->isGuiStale());
        EXPECT_NE (editor.trim.getValue(), 0.8f);

        editor.timerCallback();
        EXPECT_FALSE (open.processor->isGuiStale());
        EXPECT_FLOAT_EQ (editor.trim.getValue(), 0.8f);
        const auto readout = open.processor->getParameterName (Index::trimC) + ": " + open.processor->getParameterText (Index::trimC);
        EXPECT_EQ (editor.readouts, juce::StringArray { readout }) << "the last changed parameter is read out once";
    });
}

TEST (EditorBase, NewerSessionWarningIsShownOnceForTwoEditors)
{
    const int before = countAlertWindows();
    {
        OpenEditor first, second;
        onMessageThread ([&] {
            for (auto* open : { &first, &second })
            {
                open->processor->checkParamMapVersionCompatibility();
                setQuietly (*open->processor, open->processor->getParamMapVersionParameterIndex(), TsSelector::toValue (2));
                open->refresh();
            }
        });
        EXPECT_EQ (countAlertWindows(), before + 1);
        onMessageThread ([] { juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); });
    }
    EXPECT_TRUE (waitFor ([&] { return countAlertWindows() == before; }));
}

TEST (EditorBase, OpenGLBelowVersionTwoWithoutNonPowerOfTwoTexturesIsWarnedAbout)
{
    struct Case
    {
        const char* version;
        const char* extensions;
        bool warned;
    };
    const Case cases[] { { "1.4 Mesa", "GL_EXT_bgra", true },
                         { "1.1", "GL_ARB_texture_non_power_of_two GL_EXT_bgra", false },
                         { "2.1 Mesa 22.3", "", false },
                         { "4.5 (Compatibility Profile) Mesa", "", false },
                         { "", "", true } };
    for (const auto& c : cases)
        EXPECT_EQ (TsJuceEditorBase::isOpenGLBelowRequirements (c.version, c.extensions), c.warned) << c.version;
}

// The first frame starts the GUI timer; every editor uploads its textures into its own context.
TEST (EditorBase, OpensAndClosesWhileAudioRunsAndParametersAreAutomated)
{
    OpenEditor open;
    onMessageThread ([&] { open.processor->prepareToPlay (48000.0, 256); });

    std::atomic<bool> running { true };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (8, 256);
        juce::MidiBuffer midi;
        while (running)
        {
            buffer.clear();
            open.processor->processBlock (buffer, midi);
        }
    });
    std::thread automation ([&] {
        juce::Random random (7);
        while (running)
        {
            open.processor->setParameter (random.nextInt (open.processor->getNumHostParameters()), random.nextFloat());
            std::this_thread::yield();
        }
    });

    for (int round = 0; round < 100; ++round)
    {
        onMessageThread ([&] {
            open.close();
            open.open (true);
        });
        auto* editor = open.editor;
        EXPECT_TRUE (waitFor ([editor] { return editor->isGuiTimerRunning() && editor->atlasLive && editor->frames > 2; }))
            << "round " << round;
    }

    running = false;
    audio.join();
    automation.join();
}

TEST (EditorWithoutOpenGL, ShowsAPlainMessageInstead)
{
    if (std::getenv ("ZEPHRA_EXPECT_NO_OPENGL") == nullptr)
        GTEST_SKIP() << "run by the editor-without-gl test on a display without GLX";

    OpenEditor open (true);
    onMessageThread ([&] {
        EXPECT_FALSE (open.editor->hasOpenGL());
        open.editor->setSize (300, 200);
    });
    juce::Thread::sleep (200);
    EXPECT_EQ (open.editor->frames, 0);
}
