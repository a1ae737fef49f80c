#pragma once
// The first pages of the leaderboards, kept in memory between the writes that change them: most
// reads are of the top 30, and the same top serves every player until a score or a name on it
// changes.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/rankd_store.h"

namespace rankd {

class LeaderboardCache {
  public:
    /// Reads that reach no further than this are kept.
    static constexpr std::int64_t kDeepest = 100;
    /// More pages than this (periods and page sizes of every kind) and the cache starts over.
    static constexpr std::size_t kMaxPages = 512;

    /// The page of (game, stat, period, start, count), read once and kept until `clear`. `read`
    /// runs without the cache's lock; a page read while a write cleared the cache is not kept.
    template <class Read>
    std::vector<LeaderboardEntry> page(const std::string& game, const std::string& stat,
                                       const std::string& period, std::int64_t start, std::int64_t count,
                                       Read&& read) {
        if (start + count > kDeepest) return read();
        std::string key =
            game + '\n' + stat + '\n' + period + '\n' + std::to_string(start) + '\n' + std::to_string(count);
        std::uint64_t generation = 0;
        {
            std::lock_guard lock(mutex_);
            auto found = pages_.find(key);
            if (found != pages_.end()) return found->second;
            generation = generation_;
        }
        std::vector<LeaderboardEntry> entries = read();
        std::lock_guard lock(mutex_);
        if (enabled_ && generation == generation_) {
            if (pages_.size() >= kMaxPages) pages_.clear();
            pages_.emplace(std::move(key), entries);
        }
        return entries;
    }

    /// A number that stays the same exactly as long as every kept page stays right: what is
    /// rendered from a page may be kept under it. While the cache is off it is new every time.
    std::uint64_t version() {
        std::lock_guard lock(mutex_);
        return enabled_ ? generation_ : ++generation_;
    }

    /// Drops every page: a score or a name may have changed.
    void clear() {
        std::lock_guard lock(mutex_);
        ++generation_;
        pages_.clear();
    }

    /// While off, nothing is kept (no word of other processes' writes can come).
    void enable(bool on) {
        std::lock_guard lock(mutex_);
        enabled_ = on;
        ++generation_;
        pages_.clear();
    }

  private:
    std::mutex mutex_;
    std::map<std::string, std::vector<LeaderboardEntry>> pages_;
    std::uint64_t generation_ = 0;
    bool enabled_ = true;
};

}  // namespace rankd
