#include "GlTestSupport.h"
#include "GoldenImage.h"

#include "dsp/downmix/ZephraDownmixProcessor.h"
#include "tools/zephra-gallery/GalleryEditor.h"

#include <gtest/gtest.h>

// The gallery as it opens, and with the in-editor menu open over it.
TEST (Gallery, DrawsEveryControlAndTheMenuAsTheGoldenImagesShow)
{
    for (const bool withMenu : { false, true })
    {
        std::unique_ptr<ZephraDownmixProcessor> processor;
        std::unique_ptr<GalleryEditor> editor;
        onMessageThread ([&] {
            processor = std::make_unique<ZephraDownmixProcessor>();
            processor->setParameterInternal (processor->getShowMenuParameterIndex(), withMenu ? 1.0f : 0.0f, false, false, false, false);
            editor = std::make_unique<GalleryEditor> (*processor);
            editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            editor->setVisible (true);
        });

        ASSERT_TRUE (editor->waitUntilSettled());
        if (withMenu)
        {
            ASSERT_TRUE (waitFor ([&] { return editor->getMenu().isShown(); }));
        }
        const auto frame = editor->captureFrame();
        ASSERT_TRUE (frame.isValid());
        const auto result = zephra::test::compareWithGolden (frame, withMenu ? "gallery-menu" : "gallery");
        EXPECT_TRUE (result.matches) << result.message;

        onMessageThread ([&] {
            editor.reset();
            processor.reset();
        });
    }
}
