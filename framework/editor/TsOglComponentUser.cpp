#include "framework/editor/TsOglComponentUser.h"

#include "framework/editor/TsOglEditor.h"

#include <chrono>
#include <thread>

void TsOglComponentUser::setOwner (TsOglEditor* editor)
{
    if (editor == getOwner())
        return;

    waitUntilNotInRender();
    m_pOwner.store (editor, std::memory_order_release);
    m_pSurface.store (editor != nullptr ? editor->getOglSurface() : nullptr, std::memory_order_release);
}

void TsOglComponentUser::waitUntilNotInRender() const
{
    while (isInRender())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}
