#include "HostedPluginChecks.h"
#include "HostedRender.h"

namespace
{
int usage()
{
    std::cerr << "usage: zephra-host check PLUGIN_FOLDER [PLUGIN_FOLDER ...]\n"
                 "  loads the plug-in found in each folder through JUCE's hosting and checks it\n"
                 "       zephra-host render PLUGIN_FOLDER INPUT OUTPUT [Key=normalised-value ...]\n"
                 "  renders a 5.1 or 7.1 file to stereo (32-bit float) through that plug-in, latency removed\n"
                 "       zephra-host compare A B [TOLERANCE]\n"
                 "  succeeds when the two files agree sample by sample within TOLERANCE (default 1e-6)\n";
    return 2;
}

int runChecks (const juce::StringArray& folders)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    int failed = 0;
    for (const auto& folderName : folders)
    {
        const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (folderName);
        juce::String error;
        auto plugin = loadPluginFrom (formats, folder, error);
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
        HostedPluginChecks::checkIdentityAndParameters (*plugin, isVst3, failures);
        if (isVst3)
            HostedPluginChecks::checkLayouts (*plugin, failures);
        HostedPluginChecks::checkProcessing (*plugin, failures);
        HostedPluginChecks::checkState (*plugin, [&]
        {
            juce::String ignored;
            return loadPluginFrom (formats, folder, ignored);
        }, failures);

        for (const auto& failure : failures)
            std::cout << "FAIL " << format << ": " << failure << "\n";
        std::cout << (failures.isEmpty() ? "ok   " : "---- ") << format << " " << plugin->getName() << " ("
                  << plugin->getParameters().size() << " parameters, latency " << plugin->getLatencySamples() << ")\n";
        failed += failures.isEmpty() ? 0 : 1;
    }

    std::cout << (static_cast<int> (folders.size()) - failed) << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (argv[i]);

    if (arguments.size() >= 2 && arguments[0] == "check")
    {
        arguments.remove (0);
        return runChecks (arguments);
    }

    const auto command = arguments[0];
    arguments.remove (0);
    if (command == "render")
        return HostedRender::run (arguments);
    if (command == "compare")
        return AudioFileComparison::run (arguments);

    return usage();
}
