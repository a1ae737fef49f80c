/*
 * Sends each line to standard error, if echo is on, and to the open captures, which join a shared
 * list when constructed and leave it when destroyed.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>

namespace golazor {
namespace {

struct LogState {
    std::vector<Log::Capture*> captures;
    bool echo = true;
};

// Built on first use, so static initialisers can log too.
LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void Log::write(std::string_view line) {
    LogState& s = state();
    // The length is passed because a string_view need not end in a null character.
    if (s.echo) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    for (Capture* c : s.captures) c->lines_.emplace_back(line);
}

void Log::setEchoToStderr(bool on) {
    state().echo = on;
}

Log::Capture::Capture() {
    state().captures.push_back(this);
}

Log::Capture::~Capture() {
    auto& list = state().captures;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool Log::Capture::contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace golazor
