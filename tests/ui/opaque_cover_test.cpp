// When the interface's own quads paint the whole window, the renderer leaves out its clear: the
// answer must never be yes for a window with a pixel left bare.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui_draw_list.h"

namespace golazor {
namespace {

UiDrawItem quad(glm::vec4 rect, float alpha = 1.0f, std::string sprite = "") {
    UiDrawItem item;
    item.rect = rect;
    item.color = glm::vec4(0.2f, 0.4f, 0.2f, alpha);
    item.sprite = std::move(sprite);
    return item;
}

// Twelve stripes across a 1280-pixel window: each edge falls between pixel centres.
std::vector<UiDrawItem> stripes(float gap = 0.0f) {
    std::vector<UiDrawItem> items;
    for (int i = 0; i < 12; ++i) {
        const float x0 = 1280.0f * static_cast<float>(i) / 12.0f;
        const float x1 = 1280.0f * static_cast<float>(i + 1) / 12.0f - (i == 5 ? gap : 0.0f);
        items.push_back(quad({x0, 0.0f, x1 - x0, 720.0f}));
    }
    return items;
}

TEST(OpaqueCover, TellsAWindowPaintedEdgeToEdgeFromOneWithABarePixel) {
    UiDrawItem text = quad({0.0f, 0.0f, 1280.0f, 720.0f});
    text.kind = UiDrawItem::Kind::Text;
    text.text = "GOLAZOR";
    struct Case {
        const char* what;
        std::vector<UiDrawItem> items;
        bool covers;
    };
    const Case cases[] = {
        {"nothing", {}, false},
        {"one quad larger than the window", {quad({-10.0f, -10.0f, 1300.0f, 740.0f})}, true},
        {"stripes whose edges fall between pixels", stripes(), true},
        {"stripes with one column left bare", stripes(1.0f), false},
        {"top and bottom halves",
         {quad({0.0f, 0.0f, 1280.0f, 360.0f}), quad({0.0f, 360.0f, 1280.0f, 360.0f})},
         true},
        {"halves a row apart",
         {quad({0.0f, 0.0f, 1280.0f, 359.0f}), quad({0.0f, 360.0f, 1280.0f, 360.0f})},
         false},
        {"a quad half a pixel short of the bottom", {quad({0.0f, 0.0f, 1280.0f, 719.5f})}, false},
        {"a see-through quad", {quad({0.0f, 0.0f, 1280.0f, 720.0f}, 0.99f)}, false},
        // A sprite can have clear texels; a text always has.
        {"a sprite", {quad({0.0f, 0.0f, 1280.0f, 720.0f}, 1.0f, "button")}, false},
        {"a text", {text}, false},
        // The bare corner of an L of two quads is covered by a third one on top of others.
        {"an L and the corner it leaves",
         {quad({0.0f, 0.0f, 1280.0f, 400.0f}), quad({0.0f, 400.0f, 640.0f, 320.0f}),
          quad({600.0f, 380.0f, 680.0f, 340.0f})},
         true},
        {"an L alone", {quad({0.0f, 0.0f, 1280.0f, 400.0f}), quad({0.0f, 400.0f, 640.0f, 320.0f})}, false},
    };
    for (const Case& c : cases) {
        UiDrawList list;
        list.items = c.items;
        EXPECT_EQ(opaqueQuadsCover(list, 1280, 720), c.covers) << c.what;
    }
    UiDrawList whole;
    whole.items = {quad({0.0f, 0.0f, 1280.0f, 720.0f})};
    EXPECT_FALSE(opaqueQuadsCover(whole, 0, 0)) << "a window without pixels";
    EXPECT_FALSE(opaqueQuadsCover(whole, 1281, 720)) << "the window grew by a column";
}

}  // namespace
}  // namespace golazor
