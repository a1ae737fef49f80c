// The interface keeps a picture of each text it draws for the frames to come, and lets go of the
// ones no longer drawn: a match clock that shows a new text every second holds a few pictures,
// not one for every second of the match.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/ui/label.h"
#include "tests/support/offscreen_renderer.h"

namespace golazor::test {
namespace {

using nlohmann::json;

json labelAt(const std::string& name, float y, const std::string& text) {
    return {{"name", name},
            {"position", {0, y, 0}},
            {"components", {{{"type", "UiRect"}, {"size", {400, 80}}}, {{"type", "Label"}, {"text", text}}}}};
}

class TextPictures : public OffscreenRendererTest {
  protected:
    void SetUp() override {
        openRenderer();
        if (IsSkipped() || HasFatalFailure()) return;
        // A small picture: the interface's texts are what is looked at, not the pixels.
        renderer_->setViewport(320, 180);
        json canvas = {{"name", "Canvas"},
                       {"components", {{{"type", "Canvas"}, {"reference_size", {1280, 720}}}}},
                       {"children", {labelAt("Clock", 150, "4:00"), labelAt("Title", -150, "Classic")}}};
        h_.start("Texts", sceneOf({canvas}));
    }
};

TEST_F(TextPictures, TextsNoLongerDrawnLetTheirPicturesGo) {
    Label& clock = h_.scene().find("Canvas/Clock").get<Label>();
    // A new text every tenth of a second for twenty seconds, beside one that stays: the pictures
    // kept are those of the last few seconds, whatever the number drawn before.
    struct Case {
        int frames_per_text;
        int texts;
        int most_kept;
    };
    const Case cases[] = {{6, 200, 70}, {60, 20, 10}};
    for (const Case& c : cases) {
        for (int i = 0; i < c.texts; ++i) {
            clock.text = std::to_string(c.frames_per_text) + ":" + std::to_string(i);
            h_.frames(c.frames_per_text);
        }
        EXPECT_LE(renderer_->stats().text_pictures, c.most_kept)
            << c.texts << " texts, one every " << c.frames_per_text << " frames";
        EXPECT_GE(renderer_->stats().text_pictures, 2) << "the clock's and the title's";
    }
}

}  // namespace
}  // namespace golazor::test
