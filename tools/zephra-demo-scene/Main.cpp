#include "DemoScene.h"
#include "../common/AudioFileIO.h"

#include <iostream>

namespace
{
int fail (const juce::String& reason)
{
    std::cerr << "zephra-demo-scene: " << reason << "\n";
    return 1;
}

constexpr const char* usage = "usage: zephra-demo-scene [--seconds S] [--rate HZ] [--channels 6|8] OUTPUT\n"
                              "Writes a synthetic surround scene (24-bit; default 8 s, 48000 Hz, 7.1): dialogue in C, music and\n"
                              "ambience on L/R, the ambience 10 ms late on Ls/Rs (side) and 20 ms late on Lsr/Rsr (rear),\n"
                              "thumps on the LFE. A WAV names its speakers: 5.1 L,R,C,LFE,Ls,Rs (mask 0x60F), 7.1\n"
                              "L,R,C,LFE,Lsr,Rsr,Ls,Rs (mask 0x63F, the standard order: rears before sides).\n";

// Where each stored channel comes from in the scene's L,R,C,LFE,Ls,Rs,Lsr,Rsr: a 7.1 WAV stores
// its back (rear) pair before its side pair.
constexpr int sevenOneStorage[] = { 0, 1, 2, 3, 6, 7, 4, 5 };
} // namespace

int main (int argc, char* argv[])
{
    double seconds = 8.0, rate = 48000.0;
    int channels = 8;
    juce::String output;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const bool hasValue = i + 1 < argc;
        if (argument == "--help")
        {
            std::cout << usage;
            return 0;
        }
        if (argument == "--seconds" && hasValue)
            seconds = juce::String (argv[++i]).getDoubleValue();
        else if (argument == "--rate" && hasValue)
            rate = juce::String (argv[++i]).getDoubleValue();
        else if (argument == "--channels" && hasValue)
            channels = juce::String (argv[++i]).getIntValue();
        else if (! argument.startsWith ("--") && output.isEmpty())
            output = argument;
        else
            return fail ("unexpected argument '" + argument + "'\n" + usage);
    }

    if (output.isEmpty() || ! (seconds > 0.0) || ! (rate >= 8000.0 && rate <= 384000.0) || (channels != 6 && channels != 8))
        return fail (juce::String ("needs OUTPUT, seconds > 0, a rate of 8000..384000 Hz and 6 or 8 channels\n") + usage);

    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (output);
    juce::String error;
    AudioFileIO::AtomicWriter writer;
    if (! writer.open (target, { rate, channels, false }, error))
        return fail (error);

    DemoScene scene (rate, channels);
    juce::AudioBuffer<float> block (channels, 4096);
    for (auto remaining = static_cast<juce::int64> (seconds * rate); remaining > 0; remaining -= block.getNumSamples())
    {
        scene.render (block);
        float* stored[8] {};
        for (int position = 0; position < channels; ++position)
            stored[position] = block.getWritePointer (channels == 8 ? sevenOneStorage[position] : position);
        const juce::AudioBuffer<float> storedBlock (stored, channels, block.getNumSamples());
        if (! writer.writer().writeFromAudioSampleBuffer (storedBlock, 0, static_cast<int> (std::min<juce::int64> (remaining, block.getNumSamples()))))
            return fail ("write error (disk full?)");
    }
    if (! writer.commit (error))
        return fail (error);

    std::cout << "demo scene: " << target.getFullPathName() << " (" << seconds << " s, " << rate << " Hz, "
              << channels << " channels)\n";
    return 0;
}
