#pragma once
// The first pages of the leaderboards, kept in memory between the writes that change them: most
// reads are of the top 30, and the same top serves every player until a score or a name on it
// changes. A score that lands below a full page leaves the page as it is.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/rankd_store.h"

namespace rankd {

class LeaderboardCache {
  public:
    /// Reads that reach no further than this are kept. PostgreSQL tells of the scores that reach
    /// these places only (server/rankd_schema.cpp): the two numbers go together.
    static constexpr std::int64_t kDeepest = 100;
    /// More pages than this (periods and page sizes of every kind) and the cache starts over.
    static constexpr std::size_t kMaxPages = 512;

    /// The page of (game, stat, period, start, count), read once and kept until a change may touch
    /// it. `read` runs without the cache's lock; a page read while anything changed is not kept,
    /// since the change may have come after the read began.
    template <class Read>
    std::shared_ptr<const LeaderboardPage> page(const std::string& game, const std::string& stat,
                                                const std::string& period, std::int64_t start,
                                                std::int64_t count, Read&& read) {
        if (start + count > kDeepest) return std::make_shared<const LeaderboardPage>(read());
        std::string key = pageKey(game, stat, period, start, count);
        std::uint64_t generation = 0;
        {
            std::lock_guard lock(mutex_);
            auto found = pages_.find(key);
            if (found != pages_.end()) return found->second.page;
            generation = generation_;
        }
        auto page = std::make_shared<const LeaderboardPage>(read());
        std::lock_guard lock(mutex_);
        if (enabled_ && generation == generation_) {
            if (pages_.size() >= kMaxPages) pages_.clear();
            pages_[key] = Kept{boardKey(game, stat, period), count, page};
        }
        return page;
    }

    /// The page if it is kept now, else null; never reads the store.
    std::shared_ptr<const LeaderboardPage> kept(const std::string& game, const std::string& stat,
                                                const std::string& period, std::int64_t start,
                                                std::int64_t count) {
        if (start + count > kDeepest) return nullptr;
        std::string key = pageKey(game, stat, period, start, count);
        std::lock_guard lock(mutex_);
        auto found = pages_.find(key);
        return found == pages_.end() ? nullptr : found->second.page;
    }

    /// Player `row` now holds `value` on the board: the pages it may have changed go (those that
    /// hold the player, are not full, or end at a value it reaches).
    void scoreChanged(const std::string& game, const std::string& stat, const std::string& period,
                      std::int64_t row, std::int64_t value) {
        const std::string board = boardKey(game, stat, period);
        dropIf([&](const Kept& kept) {
            const auto& entries = kept.page->entries;
            return kept.board == board &&
                   (holds(kept, row) || static_cast<std::int64_t>(entries.size()) < kept.count ||
                    value >= entries.back().value);
        });
    }

    /// Player `row` has a new name: the pages that show the player go.
    void nameChanged(std::int64_t row) {
        dropIf([&](const Kept& kept) { return holds(kept, row); });
    }

    /// Drops every page.
    void clear() {
        dropIf([](const Kept&) { return true; });
    }

    /// While off, nothing is kept (no word of other processes' writes can come).
    void enable(bool on) {
        std::lock_guard lock(mutex_);
        enabled_ = on;
        ++generation_;
        pages_.clear();
    }

  private:
    struct Kept {
        std::string board;
        std::int64_t count = 0;
        std::shared_ptr<const LeaderboardPage> page;
    };

    static std::string boardKey(const std::string& game, const std::string& stat, const std::string& period) {
        return game + '\n' + stat + '\n' + period + '\n';
    }
    static std::string pageKey(const std::string& game, const std::string& stat, const std::string& period,
                               std::int64_t start, std::int64_t count) {
        return boardKey(game, stat, period) + std::to_string(start) + '\n' + std::to_string(count);
    }
    static bool holds(const Kept& kept, std::int64_t row) {
        for (const LeaderboardEntry& entry : kept.page->entries) {
            if (entry.row == row) return true;
        }
        return false;
    }
    template <class Test>
    void dropIf(Test&& test) {
        std::lock_guard lock(mutex_);
        ++generation_;
        for (auto it = pages_.begin(); it != pages_.end();) {
            it = test(it->second) ? pages_.erase(it) : std::next(it);
        }
    }

    std::mutex mutex_;
    std::map<std::string, Kept> pages_;
    std::uint64_t generation_ = 0;
    bool enabled_ = true;
};

}  // namespace rankd
