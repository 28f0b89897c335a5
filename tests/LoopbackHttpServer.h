#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

// A web server on loopback that answers every request with one body, or never answers.
class LoopbackHttpServer
{
public:
    enum class Behaviour { answer, neverAnswer };

    LoopbackHttpServer (juce::String body, Behaviour behaviour = Behaviour::answer)
        : m_body (std::move (body)), m_behaviour (behaviour)
    {
        m_listener.createListener (0, "127.0.0.1");
        m_thread = std::thread ([this] { serve(); });
    }

    ~LoopbackHttpServer()
    {
        m_running = false;
        m_listener.close();
        m_thread.join();
    }

    juce::String getAddress() const { return "http://127.0.0.1:" + juce::String (m_listener.getBoundPort()) + "/"; }
    juce::String getLastRequest() const
    {
        const juce::ScopedLock reading (m_lock);
        return m_lastRequest;
    }

private:
    void serve()
    {
        while (m_running)
        {
            std::unique_ptr<juce::StreamingSocket> client (m_listener.waitForNextConnection());
            if (client == nullptr)
                continue;
            char request[4096] = {};
            if (client->waitUntilReady (true, 2000) == 1)
            {
                const int read = client->read (request, sizeof (request) - 1, false);
                const juce::ScopedLock writing (m_lock);
                m_lastRequest = juce::String::fromUTF8 (request, std::max (0, read)).upToFirstOccurrenceOf ("\r\n", false, false);
            }
            if (m_behaviour == Behaviour::neverAnswer)
            {
                while (m_running)
                    juce::Thread::sleep (10);
                continue;
            }
            const auto body = m_body.toStdString();
            const auto reply = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string (body.size())
                             + "\r\nConnection: close\r\n\r\n" + body;
            client->write (reply.data(), static_cast<int> (reply.size()));
        }
    }

    juce::String m_body;
    Behaviour m_behaviour;
    juce::StreamingSocket m_listener;
    std::atomic<bool> m_running { true };
    juce::CriticalSection m_lock;
    juce::String m_lastRequest;
    std::thread m_thread;
};
