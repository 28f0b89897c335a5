#include "framework/editor/TsHotlink.h"

#include "framework/processor/TsMachineStore.h"

namespace TsHotlink
{
juce::String getServer()
{
    const auto stored = juce::String (getMachineStore().readString (TsJuceEnvironment::makerName, serverValueName)).trim();
    const auto server = stored.isNotEmpty() ? stored : juce::String (defaultServer);
    return server.endsWithChar ('/') ? server : server + "/";
}

juce::URL makeUrl (const TsJuceEnvironment& environment, const juce::String& linkId)
{
    // The server tells platforms apart by the format key's prefix.
    const juce::String platform = "LIN_";
    const juce::String depth = sizeof (void*) == 8 ? "3264" : "32";
    const auto& product = environment.getProduct();
    return juce::URL (getServer() + "hotlink.php?id=" + product.shortName + "&version=" + product.version + "&hotlink=" + linkId
                      + "&format=" + platform + environment.getPluginFormatName() + "&procdepth=" + depth);
}

juce::int64 versionNumber (const juce::String& text)
{
    auto parts = juce::StringArray::fromTokens (text.removeCharacters ("\""), ".", {});
    while (parts.size() < 4)
        parts.add ("0");
    juce::int64 number = 0;
    for (int i = 0; i < 4; ++i)
        number = number * 1000 + parts[i].initialSectionContainingOnly ("0123456789").getLargeIntValue();
    return number;
}

std::optional<juce::String> findServerVersion (const juce::String& answer, const juce::String& shortName,
                                               const juce::String& editionSuffix)
{
    auto tokens = juce::StringArray::fromTokens (answer, ",", "\"");
    for (auto& token : tokens)
        token = token.trim().unquoted();
    const int key = tokens.indexOf ("VERSION_" + shortName + editionSuffix);
    if (key < 0)
        return std::nullopt;
    return tokens[key + 1];
}
} // namespace TsHotlink
