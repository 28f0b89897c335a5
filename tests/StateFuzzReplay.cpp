// Runs a fuzz target where libFuzzer is not available: every seed of a corpus folder, the target's
// own well-formed input, then mutations of them drawn from a fixed-seed generator.
#include <juce_core/juce_core.h>

#include <iostream>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size);
// What the processor itself writes for the target: a state block, a preset file.
juce::MemoryBlock makeOwnFuzzSeed();

namespace
{
void run (const juce::MemoryBlock& input)
{
    LLVMFuzzerTestOneInput (static_cast<const juce::uint8*> (input.getData()), input.getSize());
}

juce::MemoryBlock mutate (const juce::MemoryBlock& seed, juce::Random& random)
{
    juce::MemoryBlock input (seed);
    auto* bytes = static_cast<juce::uint8*> (input.getData());
    const auto anywhere = [&] { return static_cast<size_t> (random.nextInt (std::max (1, static_cast<int> (input.getSize())))); };

    switch (random.nextInt (6))
    {
        case 0: // flip a few bits
            for (int flip = 0; flip < 1 + random.nextInt (8) && input.getSize() > 0; ++flip)
                bytes[anywhere()] ^= static_cast<juce::uint8> (1 << random.nextInt (8));
            break;
        case 1: // truncate
            input.setSize (anywhere(), false);
            break;
        case 2: // a different length word
            if (input.getSize() >= 8)
                for (int i = 4; i < 8; ++i)
                    bytes[i] = static_cast<juce::uint8> (random.nextInt (256));
            break;
        case 3: // overwrite a value's text
        {
            const char* texts[] = { "nan", "-inf", "1e308", "-7", "\xc3\x28", "&#0;", "\"<a>", "99999999999999999999" };
            const auto* text = texts[random.nextInt (8)];
            const size_t at = anywhere();
            for (size_t i = 0; text[i] != 0 && at + i < input.getSize(); ++i)
                bytes[at + i] = static_cast<juce::uint8> (text[i]);
            break;
        }
        case 4: // insert random bytes
        {
            juce::MemoryBlock noise (static_cast<size_t> (1 + random.nextInt (64)));
            for (size_t i = 0; i < noise.getSize(); ++i)
                noise[i] = static_cast<char> (random.nextInt (256));
            input.insert (noise.getData(), noise.getSize(), anywhere());
            break;
        }
        default: // splice the tail onto itself
        {
            // From the seed: appending grows the input and may move its bytes.
            const size_t at = std::min (seed.getSize(), anywhere());
            input.append (static_cast<const char*> (seed.getData()) + at, seed.getSize() - at);
            break;
        }
    }
    return input;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: " << argv[0] << " CORPUS_FOLDER MUTATIONS\n";
        return 2;
    }

    run ({}); // sets up JUCE and the processor
    juce::Array<juce::MemoryBlock> seeds;
    for (const auto& file : juce::File (argv[1]).findChildFiles (juce::File::findFiles, false))
    {
        juce::MemoryBlock seed;
        file.loadFileAsData (seed);
        seeds.add (seed);
    }
    seeds.add (makeOwnFuzzSeed());

    for (const auto& seed : seeds)
        run (seed);

    juce::Random random (20240601);
    const int mutations = juce::String (argv[2]).getIntValue();
    for (int i = 0; i < mutations; ++i)
        run (mutate (seeds[random.nextInt (seeds.size())], random));

    std::cout << seeds.size() + mutations << " inputs, no finding\n";
    return 0;
}
