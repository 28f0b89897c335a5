#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// The process log "TsLog.log", shared by every instance of the process: the first instance to
// register creates it with its welcome line and makes it JUCE's current logger, the last one to
// leave releases it. A host's standard output and error never carry its lines.
class TsJuceLogger
{
public:
    // Registers one instance for its lifetime.
    class Instance
    {
    public:
        explicit Instance (const juce::String& welcomeMessage);
        ~Instance();
        JUCE_DECLARE_NON_COPYABLE (Instance)
    };

    // [any thread but the audio thread] Writes one line to the process log; while no instance has it
    // open (a plug-in without a processor of ours, such as the receiver), the line is appended to the
    // file directly.
    static void write (const juce::String& line);

    static juce::File getProcessLogFile();
    static juce::File getSupportLogFile (const juce::String& productShortName);

    // Builds the per-instance support log and writes one line identifying the machine into it.
    static std::unique_ptr<juce::FileLogger> createSupportLog (const juce::String& productShortName,
                                                               const juce::String& machineLine);
};
