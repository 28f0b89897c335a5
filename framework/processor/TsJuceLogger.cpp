#include "TsJuceLogger.h"
#include "TsJuceEnvironment.h"

namespace
{
constexpr juce::int64 largestLogKeptOnOpen = 512 * 1024;

struct ProcessLog
{
    std::mutex lock;
    int instances = 0;
    std::unique_ptr<juce::FileLogger> logger;
};

ProcessLog& processLog()
{
    static ProcessLog log;
    return log;
}
} // namespace

TsJuceLogger::Instance::Instance (const juce::String& welcomeMessage)
{
    auto& log = processLog();
    const std::lock_guard<std::mutex> guard (log.lock);
    if (log.instances++ == 0)
    {
        // FileLogger absorbs a folder or file it cannot write: its lines are then lost, nothing else.
        log.logger = std::make_unique<juce::FileLogger> (getProcessLogFile(), welcomeMessage, largestLogKeptOnOpen);
        juce::Logger::setCurrentLogger (log.logger.get());
    }
}

TsJuceLogger::Instance::~Instance()
{
    auto& log = processLog();
    const std::lock_guard<std::mutex> guard (log.lock);
    if (--log.instances == 0)
    {
        if (juce::Logger::getCurrentLogger() == log.logger.get())
            juce::Logger::setCurrentLogger (nullptr);
        log.logger.reset();
    }
}

void TsJuceLogger::write (const juce::String& line)
{
    auto& log = processLog();
    const std::lock_guard<std::mutex> guard (log.lock);
    if (log.logger != nullptr)
    {
        log.logger->logMessage (line);
        return;
    }
    // JUCE's Logger would print it to standard error.
    const auto file = getProcessLogFile();
    if (! file.getParentDirectory().createDirectory())
        return;
    juce::FileOutputStream out (file);
    out << line << juce::newLine;
}

juce::File TsJuceLogger::getProcessLogFile()
{
    // The user's application data folder, read here rather than through the environment, so that
    // plug-ins without the rest of the framework (the receiver) can log.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (TsJuceEnvironment::makerName)
        .getChildFile ("TsLog.log");
}

juce::File TsJuceLogger::getSupportLogFile (const juce::String& productShortName)
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile (TsJuceEnvironment::makerName)
        .getChildFile (productShortName)
        .getChildFile ("TsSupportLog.log");
}

std::unique_ptr<juce::FileLogger> TsJuceLogger::createSupportLog (const juce::String& productShortName,
                                                                   const juce::String& machineLine)
{
    auto logger = std::make_unique<juce::FileLogger> (getSupportLogFile (productShortName), "TsSupportLog", largestLogKeptOnOpen);
    // Written directly rather than by swapping JUCE's current logger, which other instances may be
    // using from their threads at this moment.
    logger->logMessage (machineLine);
    return logger;
}
