#include "framework/editor/TsOglChildComponent.h"

#include "framework/editor/TsOglComponent.h"

using namespace juce::gl;

void TsOglChildComponent::renderTree (double elapsedMs)
{
    auto* surface = getSurface();
    if (surface == nullptr)
        return;

    surface->getState().reset();
    glPushMatrix();
    glTranslatef (static_cast<float> (getX()), static_cast<float> (getY()), 0.0f);

    if (isVisible())
    {
        {
            const InRenderScope drawing (*this);
            render (elapsedMs);
        }

        for (auto* child : getChildren())
            if (child->isVisible())
                if (auto* oglChild = dynamic_cast<TsOglChildComponent*> (child))
                    oglChild->renderTree (elapsedMs);
    }

    glPopMatrix();
}
