// Arbitrary bytes as a preset file, and as a name given to the preset library. A file that does not
// load must change nothing; every value stays finite and within 0..1; no name leaves its folder.
#include "FuzzProcessorEnvironment.h"
#include "framework/processor/TsPresetNames.h"

namespace
{
struct PresetFuzzEnvironment : FuzzProcessorEnvironment
{
    TsPresetFile::Schema schema = processor->getPresetSchema();
};

PresetFuzzEnvironment& environment()
{
    static PresetFuzzEnvironment instance;
    return instance;
}

void checkName (const juce::String& name, const TsPresetLibrary& library)
{
    const auto escaped = TsPresetNames::escape (name);
    if (escaped.containsAnyOf ("/\\") || TsPresetNames::escape (escaped) != escaped)
        std::abort();

    const auto path = library.getPresetPath ("User", name);
    if (path != juce::File() && path.getParentDirectory() != library.getFolderPath ("User"))
        std::abort();
    const auto folder = library.getFolderPath (name);
    if (folder != juce::File() && folder != library.getUserBase() && folder.getParentDirectory() != library.getUserBase()
        && ! library.isInstalledFolder (name))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    auto& processor = *environment().processor;

    std::vector<float> before;
    for (int index = 0; index < processor.getNumHostParameters(); ++index)
        before.push_back (processor.getParameterValue (index));

    TsPresetFile preset ("User", "Fuzz");
    const bool loaded = preset.read (data, size, environment().schema) && processor.loadPreset (preset, true);

    processor.beginNewTransaction(); // keeps the history within its limits
    for (int index = 0; index < processor.getNumHostParameters(); ++index)
    {
        const float value = processor.getParameterValue (index);
        if (! std::isfinite (value) || value < 0.0f || value > 1.0f || (! loaded && value != before[static_cast<size_t> (index)]))
            std::abort();
    }
    processor.isPresetModified();

    // Names reach the library as valid text: from the editor, a checked state block or the disk.
    const auto* text = reinterpret_cast<const char*> (data);
    const int nameLength = static_cast<int> (std::min<size_t> (size, 200));
    if (juce::CharPointer_UTF8::isValidString (text, nameLength))
        checkName (juce::String::fromUTF8 (text, nameLength), processor.getPresetLibrary());
    return 0;
}

juce::MemoryBlock makeOwnFuzzSeed()
{
    auto& processor = *environment().processor;
    TsPresetFile own ({}, "Own");
    processor.copyParameterValues (own.getValues());
    juce::MemoryOutputStream text;
    own.createDocument (processor.getPresetSchema(), {})->writeTo (text);
    return text.getMemoryBlock();
}
