/*
 * Loads only the given bundles into a new lilv world and lists every plugin they declare, with its
 * URI and the local file of its library. The world and each temporary node are freed by unique_ptr
 * deleters when the function returns, after every string has been copied into JUCE types.
 */
#include "Lv2Bundles.h"

#include <lilv/lilv.h>

namespace Lv2Bundles
{
juce::Array<Plugin> declaredBy (const juce::Array<juce::File>& bundles)
{
    const std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world (lilv_world_new(), lilv_world_free);
    for (const auto& bundle : bundles)
    {
        // A bundle URI ends in a slash: lilv finds the manifest by appending to it.
        const auto path = juce::File::addTrailingSeparator (bundle.getFullPathName());
        const std::unique_ptr<LilvNode, decltype (&lilv_node_free)> uri (lilv_new_file_uri (world.get(), nullptr, path.toRawUTF8()),
                                                                         lilv_node_free);
        lilv_world_load_bundle (world.get(), uri.get());
    }

    juce::Array<Plugin> plugins;
    const auto* all = lilv_world_get_all_plugins (world.get());
    LILV_FOREACH (plugins, i, all)
    {
        const auto* plugin = lilv_plugins_get (all, i);
        const auto* library = lilv_plugin_get_library_uri (plugin);
        // A plugin without a library URI gets an empty juce::File.
        const std::unique_ptr<char, decltype (&lilv_free)> libraryPath (
            library != nullptr ? lilv_file_uri_parse (lilv_node_as_uri (library), nullptr) : nullptr, lilv_free);
        plugins.add ({ juce::String::fromUTF8 (lilv_node_as_uri (lilv_plugin_get_uri (plugin))),
                       libraryPath != nullptr ? juce::File (juce::String::fromUTF8 (libraryPath.get())) : juce::File() });
    }
    return plugins;
}
} // namespace Lv2Bundles
