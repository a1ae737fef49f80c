// Writes and reads preferences from the command line, so tests can restart a real process:
//
//   golazor_prefs_tool <db-path> <command>...
//
// Commands run in order: set-int K V, set-float K V, set-string K V, get-int K, get-float K,
// get-string K (each get prints the value and a newline), dump (prints the store as JSON),
// flush (the end of a frame), and die (the process kills itself at once, with no flush and
// no clean shutdown, as when the player's machine ends the game).

#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/prefs/preference_store.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: golazor_prefs_tool <db-path> [set-int K V | set-float K V | set-string K V |\n"
                 "       get-int K | get-float K | get-string K | dump | flush | die]...\n");
    return 2;
}

template <typename Number>
bool parseNumber(std::string_view text, Number& number) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

// Runs the command at args[i], moving i past its arguments; false on a bad command line.
bool runCommand(golazor::PreferenceStore& store, char** args, int count, int& i) {
    std::string_view command = args[i++];
    auto argument = [&](std::string& out) {
        if (i >= count) return false;
        out = args[i++];
        return true;
    };
    std::string key;
    std::string text;
    if (command == "flush") {
        store.flush();
    } else if (command == "die") {
        raise(SIGKILL);
    } else if (command == "dump") {
        std::printf("%s\n", store.toJson().dump(2).c_str());
    } else if (command == "get-int" && argument(key)) {
        std::printf("%d\n", store.getInt(key));
    } else if (command == "get-float" && argument(key)) {
        // Nine significant digits print every float so that it parses back to the same bits.
        std::printf("%.9g\n", static_cast<double>(store.getFloat(key)));
    } else if (command == "get-string" && argument(key)) {
        std::printf("%s\n", store.getString(key).c_str());
    } else if (command == "set-int" && argument(key) && argument(text)) {
        int32_t number = 0;
        if (!parseNumber(text, number)) return false;
        store.setInt(key, number);
    } else if (command == "set-float" && argument(key) && argument(text)) {
        float real = 0.0f;
        if (!parseNumber(text, real)) return false;
        store.setFloat(key, real);
    } else if (command == "set-string" && argument(key) && argument(text)) {
        store.setString(key, text);
    } else {
        return false;
    }
    // The reading test sees output that was printed before a die.
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    golazor::PreferenceStore store(argv[1]);
    for (int i = 2; i < argc;) {
        if (!runCommand(store, argv, argc, i)) return usage();
    }
    return 0;
}
