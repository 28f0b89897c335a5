/*
 * Entry point of zephra-host: it collects the arguments, sends the first word to check, render,
 * editor, link or compare, and otherwise prints the usage text and returns 2. check finds every
 * folder's plug-in before creating any instance, then runs HostedPluginChecks on each, choosing
 * checks by the wrapper's format name. It prints one status line per plug-in and a final tally,
 * and exits 1 when any plug-in failed.
 */
#include "HostedEditor.h"
#include "HostedLink.h"
#include "HostedPluginChecks.h"
#include "HostedRender.h"
#include "PluginInFolder.h"
#include "Vst2Instance.h"
#include "tools/common/XlibThreads.h"

#include <vector>

namespace
{
int usage()
{
    std::cerr << "usage: zephra-host check PLUGIN_FOLDER [PLUGIN_FOLDER ...]\n"
                 "  loads the one plug-in each folder holds (its .vst3 or .lv2 bundle, never another copy installed\n"
                 "  elsewhere) through JUCE's hosting and checks it\n"
                 "       zephra-host render PLUGIN_FOLDER INPUT OUTPUT [Key=normalised-value ...]\n"
                 "  renders a 5.1 or 7.1 file to stereo (32-bit float) through that plug-in, latency removed\n"
                 "       zephra-host editor PLUGIN_FOLDER SCREENSHOT.png [--click X,Y PARAMETER]\n"
                 "  opens the plug-in's editor on the X display, screenshots it and fails when it is blank; with\n"
                 "  --click, a real click at window point X,Y must change PARAMETER (name or ID) in a gesture\n"
                 "       zephra-host compare A B [TOLERANCE] [--latency SAMPLES]\n"
                 "  succeeds when the two files agree sample by sample within TOLERANCE (default 1e-6); with\n"
                 "  --latency, B lags A by SAMPLES (a host that does not compensate the latency)\n"
                 "       zephra-host link DOWNMIX_FOLDER... -- RECEIVE_FOLDER...\n"
                 "  checks, for every pair, that the receiver plays the surround feed the downmixer hands it in\n"
                 "  its bus order\n"
                 "  A PLUGIN_FOLDER may also hold one VST2 library (or be the library), hosted by our own loader\n";
    // Exit 2 sets a usage error apart from the exit 1 of a command that failed.
    return 2;
}

int runChecks (const juce::StringArray& folderNames)
{
    constexpr double sampleRate = HostedPluginChecks::sampleRate;
    constexpr int blockSize = HostedPluginChecks::blockSize;

    struct Checked
    {
        juce::File folder;
        std::unique_ptr<PluginInFolder> plugin;
        juce::String error;
    };
    std::vector<Checked> folders;
    for (const auto& name : folderNames)
    {
        // Folder names resolve against the working directory; a failed find keeps its message for
        // the second loop.
        Checked checked { juce::File::getCurrentWorkingDirectory().getChildFile (name), nullptr, {} };
        checked.plugin = PluginInFolder::find (checked.folder, checked.error);
        folders.push_back (std::move (checked));
    }

    int failed = 0;
    for (auto& [folder, found, findError] : folders)
    {
        juce::String error = findError;
        // A folder whose find failed has no plug-in, and its find error is printed as the failure.
        auto plugin = found != nullptr ? found->createInstance (sampleRate, blockSize, error) : nullptr;
        if (plugin == nullptr)
        {
            std::cout << "FAIL " << folder.getFullPathName() << ": " << error << "\n";
            ++failed;
            continue;
        }

        const auto format = plugin->getPluginDescription().pluginFormatName;
        juce::StringArray failures;
        // LV2 has neither value texts nor layout negotiation (its ports are fixed).
        const bool isVst3 = format == "VST3";
        // Passing false for LV2 makes the check compare parameter names only.
        HostedPluginChecks::checkIdentityAndParameters (*plugin, format != "LV2", failures);
        if (isVst3)
            HostedPluginChecks::checkLayouts (*plugin, failures);
        HostedPluginChecks::checkProcessing (*plugin, failures);
        // Only the project's own VST2 loader yields a Vst2Instance; that plug-in is also run with
        // 5.1 input after the 7.1 run above.
        if (auto* vst2 = dynamic_cast<Vst2Instance*> (plugin.get()))
        {
            HostedPluginChecks::checkVst2Channels (vst2->getAnnouncedInputs(), vst2->getAnnouncedOutputs(),
                                                   [vst2] (int inputs, int outputs) { return vst2->askForArrangement (inputs, outputs); },
                                                   failures);
            HostedPluginChecks::checkProcessing (*plugin, failures, juce::AudioChannelSet::create5point1());
        }
        // Creates instances from the same found plug-in at the same rate and block size. The error
        // text is dropped because checkState reports a null instance itself.
        HostedPluginChecks::checkState (*plugin, [&, &source = *found]
        {
            juce::String ignored;
            return source.createInstance (sampleRate, blockSize, ignored);
        }, failures);

        for (const auto& failure : failures)
            std::cout << "FAIL " << format << ": " << failure << "\n";
        std::cout << (failures.isEmpty() ? "ok   " : "---- ") << format << " " << plugin->getName() << " ("
                  << plugin->getParameters().size() << " parameters, latency " << plugin->getLatencySamples() << ")\n";
        // A plug-in counts once, however many of its checks failed.
        failed += failures.isEmpty() ? 0 : 1;
    }

    std::cout << (static_cast<int> (folders.size()) - failed) << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    prepareXlibForThreads();
    // Lives until main returns, so every command runs with JUCE's GUI and message manager set up.
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (argv[i]);

    // check needs at least one folder; a bare "check" matches no command below and leads to the
    // usage text.
    if (arguments.size() >= 2 && arguments[0] == "check")
    {
        arguments.remove (0);
        return runChecks (arguments);
    }

    // With no arguments, juce::StringArray gives an empty string here, which matches no command
    // and leads to the usage text.
    const auto command = arguments[0];
    arguments.remove (0);
    if (command == "render")
        return HostedRender::run (arguments);
    if (command == "editor")
        return HostedEditor::run (arguments);
    if (command == "link")
        return HostedLink::run (arguments);
    if (command == "compare")
        return AudioFileComparison::run (arguments);

    return usage();
}
