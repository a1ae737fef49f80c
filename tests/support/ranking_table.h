#pragma once

// The ranking screen showing a full table of 30 rows without a service: what a leaderboard answer
// builds, for the tests of every screen's layout and language.

#include <string>
#include <vector>

#include "online/ranking_controller.h"
#include "platform/prefs/preference_store.h"
#include "tests/support/test_engine.h"

namespace golazor::test {

/// Shows the table as it stands after a run (`home` false: the game buttons) or from the menu
/// (`home` true: the mode buttons), with 30 rows of long names.
inline void showRankingTable(TestEngine& t, bool home) {
    t.prefs.setInt("RankingHome", home ? 1 : 0);
    t.scene().find("Username_form").child(0).setActive(false);
    t.scene().find("Ranking").child(0).setActive(true);
    if (!home) t.scene().find("ButtonsGame").child(0).setActive(true);
    std::vector<RankingEntry> entries;
    for (int i = 0; i < 30; ++i)
        entries.push_back({"Player_with_a_long_name" + std::to_string(i), "ID" + std::to_string(i), 60 - i});
    t.scene().find("RankingController").get<RankingController>().UpdateRanking(entries);
}

}  // namespace golazor::test
