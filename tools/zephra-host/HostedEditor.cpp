#include "HostedEditor.h"

#include "PluginInFolder.h"
#include "framework/processor/TsSafeFiles.h"
#include "tools/common/OnMessageThread.h"
#include "tools/common/XlibScreen.h"

#include <atomic>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int settleMs = 1000;
constexpr int firstFrameMs = 10000;
constexpr int clickAnswerMs = 3000;
constexpr int clicksAllowed = 2;
// A drawn editor shows more than a few colours, and no single colour covers nearly all of it.
constexpr int minimumColours = 16;
constexpr double maximumShareOfOneColour = 0.97;

struct ClickRequest
{
    juce::Point<int> at;
    juce::String parameter;
};

// Records what the host sees of one parameter: value changes and gesture ends, from any thread.
class ParameterWatch : public juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterWatch (juce::AudioProcessorParameter& watched) : parameter (watched), valueBefore (watched.getValue())
    {
        parameter.addListener (this);
    }
    ~ParameterWatch() override { parameter.removeListener (this); }

    // A value reported again unchanged is no change (an LV2 reports every value with its first blocks).
    void parameterValueChanged (int, float newValue) override
    {
        if (newValue != valueBefore)
            changed = true;
    }
    void parameterGestureChanged (int, bool starting) override { (starting ? gestureBegun : gestureEnded) = true; }

    juce::AudioProcessorParameter& parameter;
    const float valueBefore;
    std::atomic<bool> changed { false }, gestureBegun { false }, gestureEnded { false };
};

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& key)
{
    for (auto* parameter : plugin.getParameters())
    {
        const auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        if (parameter->getName (256) == key || (withId != nullptr && withId->getParameterID() == key))
            return parameter;
    }
    return nullptr;
}

// Empty when the pixels show a drawn editor; otherwise why not.
juce::String whyBlank (const XlibScreen::Pixels& pixels)
{
    if (pixels.isEmpty())
        return "the X display could not be read";
    std::map<uint32_t, int> counts;
    for (auto argb : pixels.argb)
        ++counts[argb];
    int largest = 0;
    for (const auto& [colour, count] : counts)
        largest = std::max (largest, count);
    const double share = static_cast<double> (largest) / static_cast<double> (pixels.argb.size());
    if (static_cast<int> (counts.size()) < minimumColours || share > maximumShareOfOneColour)
        return "the window is blank (" + juce::String (counts.size()) + " colours, one covers "
             + juce::String (share * 100.0, 1) + " %)";
    return {};
}

bool writePng (const XlibScreen::Pixels& pixels, const juce::File& file)
{
    juce::Image image (juce::Image::RGB, pixels.width, pixels.height, false);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            image.setPixelAt (x, y, juce::Colour (pixels.argb[static_cast<size_t> (y * pixels.width + x)]));
    juce::MemoryOutputStream png;
    return juce::PNGImageFormat().writeImageToStream (image, png) && TsSafeFiles::replaceWith (file, png.getMemoryBlock());
}

// Opens, checks and closes the editor; runs on its own thread while the message loop runs.
class EditorSession
{
public:
    EditorSession (PluginInFolder& found, juce::File screenshotFile, std::optional<ClickRequest> clickRequest)
        : source (found), screenshot (std::move (screenshotFile)), click (std::move (clickRequest))
    {
    }

    juce::StringArray run()
    {
        onMessageThread ([this] { open(); });
        if (failures.isEmpty())
        {
            // Audio runs as in a host: some formats hand editor changes over inside the process call.
            std::thread audio ([this] { processUntilClosed(); });
            juce::Thread::sleep (settleMs);
            checkScreen();
            if (click.has_value() && failures.isEmpty())
                checkClick();
            audioRuns = false;
            audio.join();
        }
        onMessageThread ([this] { close(); });
        return failures;
    }

    juce::String describe() const { return format + " editor " + juce::String (bounds.getWidth()) + "x" + juce::String (bounds.getHeight()); }
    const juce::String& getClickReport() const noexcept { return clickReport; }

private:
    void open()
    {
        juce::String error;
        plugin = source.createInstance (sampleRate, blockSize, error);
        if (plugin == nullptr)
        {
            failures.add (error);
            return;
        }
        format = plugin->getPluginDescription().pluginFormatName;
        plugin->prepareToPlay (sampleRate, blockSize);
        if (click.has_value())
        {
            auto* parameter = findParameter (*plugin, click->parameter);
            if (parameter == nullptr)
            {
                failures.add ("no parameter named '" + click->parameter + "'");
                return;
            }
            watch = std::make_unique<ParameterWatch> (*parameter);
        }
        editor.reset (plugin->createEditorIfNeeded());
        if (editor == nullptr)
        {
            failures.add ("the plug-in made no editor");
            return;
        }
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        bounds = editor->getScreenBounds();
    }

    // A loaded machine may take longer than the settling second for the first frame.
    void checkScreen()
    {
        auto pixels = XlibScreen::grab (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        for (int waited = 0; whyBlank (pixels).isNotEmpty() && waited < firstFrameMs; waited += 250)
        {
            juce::Thread::sleep (250);
            pixels = XlibScreen::grab (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        }
        if (const auto blank = whyBlank (pixels); blank.isNotEmpty())
            failures.add (blank);
        if (! pixels.isEmpty() && ! writePng (pixels, screenshot))
            failures.add ("cannot write " + screenshot.getFullPathName());
    }

    // On a loaded machine, a plug-in editor hosted through JUCE's LV2 host has taken the first click
    // as a hover only (its readout showed, the switch stayed): one more click is allowed, and said.
    void checkClick()
    {
        const auto at = bounds.getPosition() + click->at;
        int clicks = 0;
        while (clicks < clicksAllowed && ! watch->changed)
        {
            if (! XlibScreen::click (at.x, at.y))
            {
                failures.add ("the X server offers no XTEST extension for a real click");
                return;
            }
            ++clicks;
            for (int waited = 0; waited < clickAnswerMs && ! (watch->changed && watch->gestureEnded); waited += 10)
                juce::Thread::sleep (10);
        }
        // The second shot shows what the click did to the editor.
        const auto after = XlibScreen::grab (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        if (! after.isEmpty())
            writePng (after, screenshot.getSiblingFile (screenshot.getFileNameWithoutExtension() + "-after-click.png"));
        const auto& parameter = watch->parameter;
        // JUCE's LV2 plug-in wrapper hands values to the host but no gestures: LV2 has no message for them.
        const bool formatCarriesGestures = format != "LV2";
        const bool inGesture = watch->gestureBegun && watch->gestureEnded;
        if (! watch->changed)
            failures.add ("a click at " + click->at.toString() + " left '" + click->parameter + "' unchanged");
        else if (formatCarriesGestures && ! inGesture)
            failures.add ("'" + click->parameter + "' changed outside a gesture");
        else
            clickReport = "; click at " + click->at.toString() + " set '" + click->parameter + "' " + juce::String (watch->valueBefore)
                        + " -> " + juce::String (parameter.getValue()) + (inGesture ? " in a gesture" : " (the format carries no gestures)")
                        + (clicks > 1 ? ", at the second click" : "");
    }

    // Silence in blocks at about the pace of real time.
    void processUntilClosed()
    {
        juce::AudioBuffer<float> buffer (std::max (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        const auto blockMs = static_cast<int> (1000.0 * blockSize / sampleRate);
        while (audioRuns)
        {
            buffer.clear();
            plugin->processBlock (buffer, midi);
            juce::Thread::sleep (blockMs);
        }
    }

    void close()
    {
        if (editor != nullptr && plugin != nullptr)
            plugin->editorBeingDeleted (editor.get());
        editor.reset();
        watch.reset();
        if (plugin != nullptr)
            plugin->releaseResources();
        plugin.reset();
    }

    PluginInFolder& source;
    juce::File screenshot;
    std::optional<ClickRequest> click;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<ParameterWatch> watch;
    juce::Rectangle<int> bounds;
    juce::String format;
    juce::StringArray failures;
    juce::String clickReport;
    std::atomic<bool> audioRuns { true };
};

int usage()
{
    std::cerr << "usage: zephra-host editor PLUGIN_FOLDER SCREENSHOT.png [--click X,Y PARAMETER]\n";
    return 2;
}
} // namespace

namespace HostedEditor
{
int run (const juce::StringArray& arguments)
{
    if (arguments.size() != 2 && ! (arguments.size() == 5 && arguments[2] == "--click"))
        return usage();
    std::optional<ClickRequest> click;
    if (arguments.size() == 5)
    {
        const auto xy = juce::StringArray::fromTokens (arguments[3], ",", {});
        if (xy.size() != 2 || ! xy[0].containsOnly ("0123456789") || ! xy[1].containsOnly ("0123456789"))
            return usage();
        click = ClickRequest { { xy[0].getIntValue(), xy[1].getIntValue() }, arguments[4] };
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[0]);
    const auto screenshot = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[1]);
    juce::String error;
    auto found = PluginInFolder::find (folder, error);
    if (found == nullptr)
    {
        std::cout << "FAIL " << folder.getFullPathName() << ": " << error << "\n";
        return 1;
    }

    EditorSession session (*found, screenshot, click);
    juce::StringArray failures;
    std::thread checks ([&] {
        failures = session.run();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    checks.join();

    for (const auto& failure : failures)
        std::cout << "FAIL " << session.describe() << ": " << failure << "\n";
    if (failures.isEmpty())
        std::cout << "ok   " << session.describe() << ", screenshot " << screenshot.getFullPathName() << session.getClickReport() << "\n";
    return failures.isEmpty() ? 0 : 1;
}
} // namespace HostedEditor
