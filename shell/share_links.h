#pragma once

#include <string>
#include <string_view>

namespace golazor {

/// Where the share, rate and follow buttons lead. The values are settings of the build.
struct ShareLinks {
    /// Short web link to the game that ends the promotion message.
    std::string promotion_link;
    /// Second short web link to the game, under a shared match result.
    std::string result_link;
    /// The social network's web address; its pages "/share" and "/intent/tweet" take the text.
    std::string social_share_endpoint;
    /// The maker's profile page on the social network.
    std::string social_profile;
    /// The app store's web address, with its pages "/store/apps/details" and "/store/apps/developer".
    std::string store_endpoint;
    /// The maker's id in the app store.
    std::string developer_id;

    /// The links this build was configured with; lives for the whole program.
    static const ShareLinks& configured();
};

/// The match result to share: "⚽ ", the stored grid with its symbols drawn as coloured squares and
/// marks, a line break and the result link.
std::string resultText(std::string_view tweet, const ShareLinks& links);
/// The web share page that posts `resultText`.
std::string resultShareAddress(std::string_view tweet, const ShareLinks& links);
/// The promotion text in Spanish or English, followed directly by the promotion link.
std::string promotionMessage(bool spanish, const ShareLinks& links);
/// The web share page that posts `promotionMessage`.
std::string promotionShareAddress(bool spanish, const ShareLinks& links);
/// The game's own page in the app store, for `app_id` (its package name, not escaped).
std::string rateAddress(std::string_view app_id, const ShareLinks& links);
/// The maker's page in the app store.
std::string moreGamesAddress(const ShareLinks& links);

}  // namespace golazor
