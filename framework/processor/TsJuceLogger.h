#pragma once

#include <juce_core/juce_core.h>
#include <memory>

// The process log "TsLog.log", shared by every instance of the process: the first instance to
// register creates it with its welcome line and makes it JUCE's current logger, the last one to
// leave releases it. Lines written while no instance lives go to the debugger output.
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

    static juce::File getProcessLogFile();
    static juce::File getSupportLogFile (const juce::String& productShortName);

    // Builds the per-instance support log and writes one line identifying the machine into it.
    static std::unique_ptr<juce::FileLogger> createSupportLog (const juce::String& productShortName,
                                                               const juce::String& machineLine);
};
