#include "GlTestSupport.h"
#include "GoldenImage.h"

#include "dsp/downmix/ZephraDownmixProcessor.h"
#include "tools/zephra-gallery/GalleryEditor.h"

#include <gtest/gtest.h>

TEST (Gallery, DrawsEveryControlAsTheGoldenImageShows)
{
    std::unique_ptr<ZephraDownmixProcessor> processor;
    std::unique_ptr<GalleryEditor> editor;
    onMessageThread ([&] {
        processor = std::make_unique<ZephraDownmixProcessor>();
        editor = std::make_unique<GalleryEditor> (*processor);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
    });

    ASSERT_TRUE (editor->waitUntilSettled());
    const auto frame = editor->captureFrame();
    ASSERT_TRUE (frame.isValid());
    const auto result = zephra::test::compareWithGolden (frame, "gallery");
    EXPECT_TRUE (result.matches) << result.message;

    onMessageThread ([&] {
        editor.reset();
        processor.reset();
    });
}
