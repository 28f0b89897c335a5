#pragma once

#include "framework/processor/TsJuceChannelUser.h"

#include <atomic>

class TsOglComponent;
class TsOglEditor;

// Anything drawn by, or drawing for, the editor's OpenGL surface. The message thread changes the
// owner only while the render thread is not inside this object.
class TsOglComponentUser : public virtual TsJuceChannelUser
{
public:
    virtual ~TsOglComponentUser() = default;

    // [message thread] Stores the editor and its surface (both null for null); waits, polling every
    // millisecond, until the render thread has left this object.
    virtual void setOwner (TsOglEditor* editor);

    TsOglEditor* getOwner() const noexcept { return m_pOwner.load (std::memory_order_acquire); }
    TsOglComponent* getSurface() const noexcept { return m_pSurface.load (std::memory_order_acquire); }

    bool isInRender() const noexcept { return m_bInRender.load (std::memory_order_acquire); }
    void waitUntilNotInRender() const;

    void setRepaintNeeded (bool needed) noexcept { m_bRepaintNeeded.store (needed, std::memory_order_relaxed); }
    bool isRepaintNeeded() const noexcept { return m_bRepaintNeeded.load (std::memory_order_relaxed); }

protected:
    // [render thread] Marks this object as being drawn for the scope's lifetime.
    class InRenderScope
    {
    public:
        explicit InRenderScope (TsOglComponentUser& user) noexcept : m_user (user)
        {
            m_user.m_bInRender.store (true, std::memory_order_release);
        }
        ~InRenderScope() { m_user.m_bInRender.store (false, std::memory_order_release); }

        InRenderScope (const InRenderScope&) = delete;
        InRenderScope& operator= (const InRenderScope&) = delete;

    private:
        TsOglComponentUser& m_user;
    };

private:
    std::atomic<TsOglEditor*> m_pOwner { nullptr };
    std::atomic<TsOglComponent*> m_pSurface { nullptr };
    std::atomic<bool> m_bInRender { false };
    std::atomic<bool> m_bRepaintNeeded { false };
};
