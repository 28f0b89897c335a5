#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Downloads one text from a web address on a thread of its own and hands it to the message thread,
// so that a slow or silent server never freezes the editor. The answer is empty when the server
// cannot be reached, fails, or has not answered completely within the time limit.
class TsVersionQuery : private juce::Thread
{
public:
    static constexpr int connectionTimeoutMs = 4000;
    static constexpr int answerTimeoutMs = 8000;

    TsVersionQuery();
    // Gives up a running download; its answer is never delivered.
    ~TsVersionQuery() override;

    // [message thread] Replaces a running query; `answered` runs on the message thread.
    void start (const juce::URL& address, std::function<void (const juce::String&)> answered);

private:
    void giveUp();
    void run() override;
    juce::String download();

    // Kept as text: JUCE's URL assignment copies an empty post-data block through a null pointer.
    juce::String m_address;
    std::function<void (const juce::String&)> m_answered;
    juce::CriticalSection m_streamLock;
    juce::WebInputStream* m_stream = nullptr;
    // Answers of a query that was replaced or given up are dropped.
    std::shared_ptr<std::atomic<int>> m_serial = std::make_shared<std::atomic<int>> (0);
};
