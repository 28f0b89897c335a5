#include "StreamingRender.h"
#include "IntegerSamples.h"

namespace
{
void trackPeaks (const juce::AudioBuffer<float>& buffer, int numSamples, juce::Array<float>& peaks)
{
    for (int channel = 0; channel < peaks.size(); ++channel)
        peaks.set (channel, std::max (peaks[channel], buffer.getMagnitude (channel, 0, numSamples)));
}
} // namespace

bool StreamingRender::run (juce::AudioFormatReader& reader, juce::AudioFormatWriter* writer, const Channels& channels,
                           int blockSize, const Hooks& hooks, juce::String& error)
{
    const int fileChannels = channels.inputSlots.size();
    const int outputChannels = channels.outputSlots.size();
    const juce::int64 total = reader.lengthInSamples;

    juce::AudioBuffer<float> fileBlock (fileChannels, blockSize), block (channels.processorChannels, blockSize),
        outputBlock (outputChannels, blockSize);
    inputPeaks.clearQuick();
    inputPeaks.insertMultiple (0, 0.0f, fileChannels);
    outputPeaks.clearQuick();
    outputPeaks.insertMultiple (0, 0.0f, outputChannels);

    juce::int64 read = 0, written = 0;
    juce::int64 toDrop = -1; // unknown until the first block is through

    while (written < total)
    {
        block.clear();
        const int available = static_cast<int> (std::min<juce::int64> (blockSize, total - read));
        if (available > 0)
        {
            if (! reader.read (&fileBlock, 0, available, read, true, true))
            {
                error = "read error at sample " + juce::String (read);
                return false;
            }
            trackPeaks (fileBlock, available, inputPeaks);
            if (hooks.inputRead)
                hooks.inputRead (fileBlock, available);
            for (int channel = 0; channel < fileChannels; ++channel)
                block.copyFrom (channels.inputSlots[channel], 0, fileBlock, channel, 0, available);
            read += available;
        }

        hooks.process (block);

        if (toDrop < 0)
            toDrop = std::max (0, hooks.latency());
        const int start = static_cast<int> (std::min<juce::int64> (toDrop, blockSize));
        toDrop -= start;
        const int count = static_cast<int> (std::min<juce::int64> (blockSize - start, total - written));
        if (count <= 0)
            continue;

        for (int channel = 0; channel < outputChannels; ++channel)
            outputBlock.copyFrom (channel, 0, block, channels.outputSlots[channel], start, count);
        if (hooks.integerOutput != nullptr)
            hooks.integerOutput->quantise (outputBlock, count);
        trackPeaks (outputBlock, count, outputPeaks);
        if (hooks.outputWritten)
            hooks.outputWritten (outputBlock, count);

        const bool writtenAsIntegers = hooks.integerOutput != nullptr && writer != nullptr && ! writer->isFloatingPoint();
        if (writer != nullptr
            && ! (writtenAsIntegers ? hooks.integerOutput->write (*writer, outputBlock, count) : writer->writeFromAudioSampleBuffer (outputBlock, 0, count)))
        {
            error = "write error (disk full?)";
            return false;
        }
        written += count;

        if (hooks.progress)
            hooks.progress (written, total);
    }
    return true;
}

juce::String peakText (float linearPeak)
{
    if (linearPeak <= 0.0f)
        return "-inf dBFS";
    return juce::String (juce::Decibels::gainToDecibels (linearPeak, -1000.0f), 1) + " dBFS";
}
