#include "ProcessorTestSupport.h"
#include "framework/processor/TsMachineStore.h"

using namespace zephra::test;

TEST (ProfilerItem, ReportsLoadAgainstTheBudgetAndKeepsTheMaximum)
{
    TsJuceProfilerItem probe ("Processor_processBlock (vs sampleRate)");
    probe.start();
    probe.stop();
    EXPECT_EQ (probe.getAverageDuration(), 0.0); // disabled: nothing measured

    probe.setEnabled (true);
    double now = 1000.0;
    probe.startAt (now, 10.0);
    probe.stopAt (now + 8.0);
    for (int block = 0; block < 2000; ++block)
    {
        now += 10.0;
        probe.startAt (now, 10.0);
        probe.stopAt (now + 5.0);
    }
    EXPECT_NEAR (probe.getAverageLoad(), 0.5, 1.0e-6);
    EXPECT_EQ (probe.getReportLine(), "Processor_processBlock (vs sampleRate) 50.00% (80.00%)");

    probe.stopAt (now + 50.0); // no measurement running
    EXPECT_EQ (probe.getMaximumLoad(), 0.8);
}

TEST (ProfilerItem, ReportsDurationsAndTheCallRate)
{
    TsJuceProfilerItem render ("Editor_render", true), timer ("Processor_timerCallback");
    render.setEnabled (true);
    timer.setEnabled (true);
    for (int frame = 1; frame <= 3000; ++frame)
    {
        render.startAt (frame * 20.0, 0.0);
        render.stopAt (frame * 20.0 + 3.0);
        timer.startAt (frame * 50.0, 0.0);
        timer.stopAt (frame * 50.0 + 1.5);
    }
    EXPECT_EQ (render.getReportLine(), "Editor_render 3.00 (3.00), freq = 50.0Hz");
    EXPECT_EQ (timer.getReportLine(), "Processor_timerCallback 1.50 (1.50)");
}

TEST (ProfilerItem, ShowProfilingSwitchesEveryProbe)
{
    auto processor = makeProcessor();
    setQuietly (*processor, 9108, 1.0f);
    EXPECT_TRUE (processor->isProfilingOn());
    EXPECT_TRUE (processor->getProcessBlockProbe().isEnabled() && processor->getRenderProbe().isEnabled());

    processor->prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> buffer (8, 48000); // long enough to outlast the clock's resolution
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    EXPECT_GT (processor->getProcessBlockProbe().getAverageDuration(), 0.0);

    setQuietly (*processor, 9108, 0.0f);
    EXPECT_FALSE (processor->getTimerProbe().isEnabled() || processor->getUpdateGuiProbe().isEnabled());
}

TEST (ProcessLog, InstancesShareOneFileWithOneWelcomeLine)
{
    const auto logFile = TsJuceLogger::getProcessLogFile();
    logFile.deleteFile();

    auto first = makeProcessor();
    auto second = makeProcessor();
    juce::Logger::writeToLog ("from both");
    first.reset();
    juce::Logger::writeToLog ("from the second");
    second.reset();
    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);

    const auto text = logFile.loadFileAsString();
    const auto welcome = "ZephraDownmix v1.0.2.0 UNDEFINED_PLUGIN_TYPE Linux RELEASE x86 64bit, host = '"
                         + juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFileNameWithoutExtension()
                         + "', user = '" + juce::SystemStats::getComputerName() + "'";
    EXPECT_EQ (text.indexOf (welcome), text.lastIndexOf (welcome));
    EXPECT_TRUE (text.contains (welcome));
    EXPECT_TRUE (text.contains ("from both") && text.contains ("from the second"));
    EXPECT_TRUE (logFile.getFullPathName().endsWith ("/.config/Tessaly Audio/TsLog.log"));
}

TEST (ProcessLog, LinesWithoutAnOpenLogGoToTheFileNotTheConsole)
{
    // A plug-in without a processor of ours (the receiver) logs while no instance holds the log open.
    const auto logFile = TsJuceLogger::getProcessLogFile();
    logFile.getParentDirectory().deleteRecursively();
    ASSERT_EQ (juce::Logger::getCurrentLogger(), nullptr);

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    TsJuceLogger::write ("first without an instance");
    TsJuceLogger::write ("second without an instance");
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ (juce::StringArray::fromLines (logFile.loadFileAsString().trimEnd()),
               juce::StringArray ({ "first without an instance", "second without an instance" }));

    auto processor = makeProcessor();
    TsJuceLogger::write ("while an instance runs");
    processor.reset();
    EXPECT_TRUE (logFile.loadFileAsString().trimEnd().endsWith ("while an instance runs"));
}

TEST (ProcessLog, AnUnwritableFolderLosesLinesAndNothingElse)
{
    const auto folder = TsJuceLogger::getProcessLogFile().getParentDirectory();
    folder.deleteRecursively();
    folder.replaceWithText ("a file where the folder should be");

    auto processor = makeProcessor();
    juce::Logger::writeToLog ("lost");
    processor->setParameterInternal (Index::trimC, 0.5f, true, false, false, true);
    EXPECT_EQ (processor->getParameterValue (Index::trimC), 0.5f);
    processor.reset();
    folder.deleteFile();
}

TEST (SupportLog, WrittenOnlyWhenExportSupportIsOn)
{
    const auto supportFile = TsJuceLogger::getSupportLogFile ("ZephraDownmix");
    supportFile.deleteFile();
    EXPECT_FALSE (makeProcessor()->hasSupportLog());
    EXPECT_FALSE (supportFile.exists());

    getMachineStore().writeFloat ("Tessaly Audio\\ZephraDownmix_1", "ExportSupport", 1.0f);
    makeProcessor();
    makeProcessor();
    getMachineStore().writeFloat ("Tessaly Audio\\ZephraDownmix_1", "ExportSupport", 0.0f);

    int machineLines = 0;
    for (const auto& line : juce::StringArray::fromLines (supportFile.loadFileAsString()))
        machineLines += line.startsWith ("ZephraDownmix v1.0.2.0 ") && line.contains (", system = '") ? 1 : 0;
    EXPECT_EQ (machineLines, 2); // each new instance extends the file
}

TEST (Environment, HostFormatVenueAndInstallFolder)
{
    for (const auto& [fileName, expected] : std::initializer_list<std::pair<const char*, bool>> {
             { "Pro Tools.exe", true }, { "ProToolsDev.exe", true }, { "protools.exe", false }, { "Reaper", false } })
        EXPECT_EQ (TsJuceEnvironment::isProToolsApplication (fileName), expected) << fileName;

    EXPECT_EQ (TsJuceEnvironment::formatNameFor (juce::AudioProcessor::wrapperType_VST3), "VST3");
    EXPECT_EQ (TsJuceEnvironment::formatNameFor (juce::AudioProcessor::wrapperType_AudioUnit), "AU");
    EXPECT_EQ (TsJuceEnvironment::formatNameFor (juce::AudioProcessor::wrapperType_Standalone), "UNDEFINED_PLUGIN_TYPE");

    auto& store = getMachineStore();
    store.writeString ("Tessaly Audio\\ZephraDownmix_1", "Install Folder", "/opt/Tessaly Audio/Zephra");
    for (const auto& [venue, expected] : std::initializer_list<std::pair<const char*, bool>> { { "1", true }, { "1 ", false } })
    {
        store.writeString ("Tessaly Audio", "ISVENUEVERSION", venue);
        const auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        EXPECT_EQ (processor->getEnvironment().isVenueVersion(), expected) << '"' << venue << '"';
        EXPECT_EQ (processor->getEnvironment().getPluginFormatName(), "VST3");
        EXPECT_EQ (processor->getEnvironment().getManualPath().getFullPathName(), "/opt/Tessaly Audio/Zephra/Zephra Downmix Manual.html");
    }
    store.deleteValue ("Tessaly Audio", "ISVENUEVERSION");
    store.deleteValue ("Tessaly Audio\\ZephraDownmix_1", "Install Folder");
}
