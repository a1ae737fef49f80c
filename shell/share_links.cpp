#include "shell/share_links.h"

#include "platform/build_config.h"
#include "platform/core/text.h"

namespace golazor {

const ShareLinks& ShareLinks::configured() {
    static const ShareLinks links{GOLAZOR_PROMOTION_LINK,        GOLAZOR_RESULT_LINK,
                                  GOLAZOR_SOCIAL_SHARE_ENDPOINT, GOLAZOR_SOCIAL_PROFILE,
                                  GOLAZOR_STORE_ENDPOINT,        GOLAZOR_DEVELOPER_ID};
    return links;
}

namespace {

// The grid's symbols and how they are drawn: perfect pass, pass, goal, miss, fail. None of the
// pictures contains an ASCII byte, so a later replacement never touches an earlier one.
constexpr std::string_view kGridPictures[][2] = {
    {"*", "\U0001F7E8"}, {"+", "\U0001F7E9"}, {"v", "\u2705"}, {"x", "\u274C"}, {"-", "\U0001F7E5"}};

}  // namespace

std::string resultText(std::string_view tweet, const ShareLinks& links) {
    std::string text = "\u26BD " + std::string(tweet);
    for (const auto& [symbol, picture] : kGridPictures) text = replaceAll(std::move(text), symbol, picture);
    // The link comes after the replacements, so its letters stay as they are.
    return text + "\n" + links.result_link;
}

std::string resultShareAddress(std::string_view tweet, const ShareLinks& links) {
    return links.social_share_endpoint + "/share?text=" + escapeUrl(resultText(tweet, links));
}

std::string promotionMessage(bool spanish, const ShareLinks& links) {
    // Each text ends with a space, which keeps the link apart from the last word.
    const char* text = spanish ? "\u2728 Golazor - El mejor juego de f\u00FAtbol la historia "
                               : "\u2728 Golazor - Best soccer game ever ";
    return text + links.promotion_link;
}

std::string promotionShareAddress(bool spanish, const ShareLinks& links) {
    return links.social_share_endpoint + "/intent/tweet?text=" + escapeUrl(promotionMessage(spanish, links));
}

std::string rateAddress(std::string_view app_id, const ShareLinks& links) {
    return links.store_endpoint + "/store/apps/details?id=" + std::string(app_id);
}

std::string moreGamesAddress(const ShareLinks& links) {
    return links.store_endpoint + "/store/apps/developer?id=" + links.developer_id;
}

}  // namespace golazor
