#include "framework/editor/TsOglSurfaceResource.h"

#include "framework/editor/TsOglComponent.h"

TsOglSurfaceResource::~TsOglSurfaceResource()
{
    leaveSurface();
}

void TsOglSurfaceResource::setOwner (TsOglEditor* editor)
{
    auto* oldSurface = getSurface();
    TsOglComponentUser::setOwner (editor);
    moveToSurface (oldSurface, getSurface());
}

void TsOglSurfaceResource::moveToSurface (TsOglComponent* from, TsOglComponent* to)
{
    if (from == to)
        return;

    if (from != nullptr)
        from->forgetResource (*this, m_textureName.exchange (0), m_frameBufferName.exchange (0));
    if (to != nullptr)
    {
        to->registerResource (*this);
        contextCreated();
    }
}
