#include "TsJuceEnvironment.h"
#include "TsMachineStore.h"

TsJuceEnvironment::TsJuceEnvironment (const TsProductIdentity& productIdentity, juce::AudioProcessor::WrapperType wrapper)
    : product (productIdentity),
      formatName (formatNameFor (wrapper)),
      computerName (juce::SystemStats::getComputerName())
{
    const auto hostApplication = juce::File::getSpecialLocation (juce::File::hostApplicationPath);
    hostName = hostApplication.getFileNameWithoutExtension();
    proTools = isProToolsApplication (hostApplication.getFileName());
    venueVersion = getMachineStore().readString (makerName, "ISVENUEVERSION") == "1";
}

juce::String TsJuceEnvironment::formatNameFor (juce::AudioProcessor::WrapperType wrapper)
{
    switch (wrapper)
    {
        case juce::AudioProcessor::wrapperType_VST:  return "VST";
        case juce::AudioProcessor::wrapperType_VST3: return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:
        case juce::AudioProcessor::wrapperType_AudioUnitv3: return "AU";
        case juce::AudioProcessor::wrapperType_AAX:  return "AAX";
        case juce::AudioProcessor::wrapperType_LV2:  return "LV2";
        default:                                     return "UNDEFINED_PLUGIN_TYPE";
    }
}

bool TsJuceEnvironment::isProToolsApplication (const juce::String& applicationFileName)
{
    return applicationFileName.contains ("Pro Tools") || applicationFileName.contains ("ProTools");
}

juce::String TsJuceEnvironment::getInstallFolder() const
{
    return getMachineStore().readString ((juce::String (makerName) + "\\" + product.registryKeyName).toStdString(), "Install Folder");
}

juce::File TsJuceEnvironment::getInstallFolderPath (const juce::String& name) const
{
    // Without an install folder the result is a relative name that opens nothing.
    return juce::File::getCurrentWorkingDirectory().getChildFile (getInstallFolder()).getChildFile (name);
}

// The manual is one HTML page, which the system hands to the browser.
juce::File TsJuceEnvironment::getManualPath() const
{
    return getInstallFolderPath (product.displayName + " Manual.html");
}

juce::File TsJuceEnvironment::getUserApplicationDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}
