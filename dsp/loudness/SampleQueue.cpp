#include "SampleQueue.h"

SampleQueue::SampleQueue (int numChannels, int capacity) : fifo (capacity), storage (numChannels, capacity)
{
    storage.clear();
}

bool SampleQueue::push (const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (fifo.getFreeSpace() < numSamples)
        return false;

    const auto write = fifo.write (numSamples);
    const auto copy = [&] (int target, int count, int offset)
    {
        for (int channel = 0; channel < storage.getNumChannels(); ++channel)
        {
            if (channel < numChannels)
                storage.copyFrom (channel, target, channels[channel] + offset, count);
            else
                storage.clear (channel, target, count);
        }
    };
    if (write.blockSize1 > 0)
        copy (write.startIndex1, write.blockSize1, 0);
    if (write.blockSize2 > 0)
        copy (write.startIndex2, write.blockSize2, write.blockSize1);
    return true;
}

int SampleQueue::pop (juce::AudioBuffer<float>& into) noexcept
{
    const auto read = fifo.read (std::min (fifo.getNumReady(), into.getNumSamples()));
    const int channels = std::min (into.getNumChannels(), storage.getNumChannels());
    for (int channel = 0; channel < channels; ++channel)
    {
        if (read.blockSize1 > 0)
            into.copyFrom (channel, 0, storage, channel, read.startIndex1, read.blockSize1);
        if (read.blockSize2 > 0)
            into.copyFrom (channel, read.blockSize1, storage, channel, read.startIndex2, read.blockSize2);
    }
    return read.blockSize1 + read.blockSize2;
}

void SampleQueue::discard() noexcept
{
    fifo.read (fifo.getNumReady());
}
