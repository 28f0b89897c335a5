#pragma once

#include "framework/processor/TsJuceEnvironment.h"

// The maker's web links: pages opened in the browser and the version query, all built on
// "hotlink.php" of the maker's web server. The server address is a machine setting, so that tests
// talk to a server on loopback.
namespace TsHotlink
{
constexpr const char* defaultServer = "https://tessaly-audio.example/";
constexpr const char* serverValueName = "Hotlink Server";
constexpr const char* versionsLink = "GET_VERSIONS";
constexpr const char* webSiteLink = "BACK_BUTTON_NORMAL";
constexpr const char* downloadsLink = "MY_DOWNLOADS";
constexpr const char* webAddress = "www.tessaly-audio.example";
constexpr const char* supportAddress = "support@tessaly-audio.example";

// The server address from the maker's machine settings, ending in "/"; the default without one.
juce::String getServer();

juce::URL makeUrl (const TsJuceEnvironment& environment, const juce::String& linkId);

// Version numbers: quotes removed, parts split at ".", missing parts 0, each part's leading digits
// read as a decimal integer; "1.0.2.0" gives 1000002000.
juce::int64 versionNumber (const juce::String& text);

// The server's version of the product from a versions answer: the token after "VERSION_" + the
// short name + the edition suffix. Nothing when the answer lacks the key.
std::optional<juce::String> findServerVersion (const juce::String& answer, const juce::String& shortName,
                                               const juce::String& editionSuffix);
} // namespace TsHotlink
