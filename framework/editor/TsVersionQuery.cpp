#include "framework/editor/TsVersionQuery.h"

TsVersionQuery::TsVersionQuery() : juce::Thread ("Version query") {}

TsVersionQuery::~TsVersionQuery()
{
    giveUp();
}

void TsVersionQuery::giveUp()
{
    ++*m_serial;
    signalThreadShouldExit();
    {
        const juce::ScopedLock cancelling (m_streamLock);
        if (m_stream != nullptr)
            m_stream->cancel();
    }
    // Waits rather than kills (a killed thread can leave a lock held): a cancelled download
    // returns at once, a connection attempt within its time-out.
    stopThread (-1);
}

void TsVersionQuery::start (const juce::URL& address, std::function<void (const juce::String&)> answered)
{
    giveUp();
    m_address = address.toString (true);
    m_answered = std::move (answered);
    startThread();
}

void TsVersionQuery::run()
{
    const int serial = m_serial->load();
    const auto answer = download();
    if (threadShouldExit())
        return;
    juce::MessageManager::callAsync ([serials = m_serial, serial, answer, answered = m_answered] {
        if (serials->load() == serial)
            answered (answer);
    });
}

juce::String TsVersionQuery::download()
{
    juce::WebInputStream stream (juce::URL (m_address), false);
    stream.withConnectionTimeout (connectionTimeoutMs);
    {
        const juce::ScopedLock publishing (m_streamLock);
        m_stream = &stream;
    }
    const auto forget = [this] {
        const juce::ScopedLock forgetting (m_streamLock);
        m_stream = nullptr;
    };
    if (threadShouldExit() || ! stream.connect (nullptr) || stream.getStatusCode() != 200)
    {
        forget();
        return {};
    }

    juce::MemoryOutputStream text;
    const auto deadline = juce::Time::getMillisecondCounter() + answerTimeoutMs;
    char buffer[1024];
    bool complete = false;
    while (! threadShouldExit() && juce::Time::getMillisecondCounter() < deadline)
    {
        const int read = stream.read (buffer, sizeof (buffer));
        if (read > 0)
            text.write (buffer, static_cast<size_t> (read));
        if (stream.isExhausted() || read <= 0)
        {
            complete = stream.isExhausted() && ! stream.isError();
            break;
        }
    }
    forget();
    return complete ? text.toString() : juce::String();
}
