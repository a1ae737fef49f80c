// golazor_rankd: the game's ranking service. One process, HTTP with JSON bodies; SQLite beside
// the program by default, PostgreSQL with --postgres. See server/API.md and server/SECURITY.md.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "server/http_front.h"
#include "server/rankd_crypto.h"
#include "server/rankd_service.h"

namespace {

// Turns the command line into a running ranking server. The options are collected as plain text,
// then converted and checked while main fills the settings of the service. The order of the steps
// matters: the games are parsed before the store is opened, because the store needs the first of
// them, and the server and its socket callback exist before the port is bound. A helper that fails
// prints its own message and returns false or null, so main only has to choose the exit code.
constexpr const char* kUsage =
    "usage: golazor_rankd [options]\n"
    "  --host ADDRESS        address to listen on (default 127.0.0.1)\n"
    "  --port N              port to listen on (default 8080; 0 picks a free one, printed on start)\n"
    "  --db PATH             SQLite database file (default rankd.sqlite3)\n"
    "  --postgres CONNINFO   use PostgreSQL at CONNINFO instead of SQLite\n"
    "  --games ID[,ID...]    the games whose accounts and leaderboards this service keeps; the first is\n"
    "                        the default, which requests naming no game get and which the rows of a\n"
    "                        database from before games were kept join (default " RANKD_DEFAULT_GAME
    ")\n"
    "  --secret-file PATH    file holding the identifier hash key (default: the database path + .key,\n"
    "                        created with mode 0600; required with --postgres unless RANKD_SECRET is set)\n"
    "  --ticket-hours N      lifetime of a session ticket (default 24)\n"
    "  --rate-limit N        requests a second per client address, 0 for none (default 20)\n"
    "  --trust-forwarded-for take client addresses from X-Forwarded-For (only behind your own proxy)\n"
    "  --threads N           request threads (default 32); four at a time wait on a share of the\n"
    "                        open connections, and a connection holds one only while it has bytes\n"
    "                        to read or a whole request to answer\n"
    "  --db-connections N    PostgreSQL connections of this process for writes, and as many again for\n"
    "                        reads, so a slow commit never holds up a leaderboard (default 8)\n"
    "  --allow-origin ORIGIN let web pages of ORIGIN (\"https://host[:port]\", exactly) call the\n"
    "                        service from a browser; repeat it for more (default: none)\n"
    "  --tls-cert PATH --tls-key PATH   serve HTTPS with this certificate and key\n"
    "  --clock-file PATH     read the time (Unix seconds) from PATH at every request; for tests only\n"
    "Environment: RANKD_SECRET (the hash key itself, at least 32 characters).\n";

// Options are keyed by their full spelling, dashes included, so a lookup must use "--db" and not
// "db". A repeated option keeps its last value; only --allow-origin adds up, which is why it has a
// list of its own.
struct Options {
    std::map<std::string, std::string> values;
    std::vector<std::string> origins;
    bool flag(const std::string& name) const { return values.count(name) > 0; }
    // The fallback stands in only for an option that was not given. One given with an empty value
    // returns that empty text.
    std::string get(const std::string& name, const std::string& fallback = "") const {
        auto found = values.find(name);
        return found == values.end() ? fallback : found->second;
    }
};

// False means "stop here" both for --help and for a mistake. The caller tells them apart by the
// --help entry, which is stored before the return.
bool parseOptions(int argc, char** argv, Options& options) {
    static const char* const kValued[] = {
        "--host",        "--port",         "--db",         "--postgres",    "--games",
        "--secret-file", "--ticket-hours", "--rate-limit", "--threads",     "--db-connections",
        "--tls-cert",    "--tls-key",      "--clock-file", "--allow-origin"};
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help") {
            options.values.insert_or_assign(name, std::string(1, '1'));
            std::fputs(kUsage, stdout);
            return false;
        }
        if (name == "--trust-forwarded-for") {
            options.values.insert_or_assign(name, std::string(1, '1'));
            continue;
        }
        bool valued = false;
        for (const char* known : kValued) valued = valued || name == known;
        // The argument after a valued option is taken as its value whatever it looks like: "--db
        // --help" names a database file "--help". A valued option in last place has nothing to
        // take and is refused.
        if (!valued || i + 1 >= argc) {
            std::fprintf(stderr, "rankd: unknown option or missing value: %s\n%s", name.c_str(), kUsage);
            return false;
        }
        if (name == "--allow-origin")
            options.origins.push_back(argv[++i]);
        else
            options.values[name] = argv[++i];
    }
    return true;
}

// A file that cannot be opened gives empty text, not an error, so callers must judge the result:
// loadSecret refuses it as too short, and the test clock reads it as 0.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The key exists once per deployment: read from the environment or a file, or made on first
// start beside the SQLite database, readable by the service's user alone.
bool loadSecret(const Options& options, std::string& secret) {
    // An explicit --secret-file wins over the environment. The variable counts as set even when
    // empty, and is then refused by the length check below.
    if (const char* env = std::getenv("RANKD_SECRET"); env && !options.flag("--secret-file")) {
        secret = env;
    } else {
        std::string path = options.get("--secret-file");
        // A key made beside one process would be unknown to others sharing the same PostgreSQL
        // database, and the same identifier would hash differently in each.
        if (path.empty() && options.flag("--postgres")) {
            std::fprintf(stderr,
                         "rankd: with --postgres every process needs the same key: give --secret-file or "
                         "RANKD_SECRET\n");
            return false;
        }
        if (path.empty()) path = options.get("--db", "rankd.sqlite3") + ".key";
        // O_EXCL makes checking and creating one step: an existing key file is never overwritten,
        // which would orphan every stored hash. When the open fails, for that or another reason,
        // the code goes on to read the path.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            // 32 random bytes become 64 hexadecimal characters, twice the minimum length checked
            // below.
            std::string key = rankd::toHex(rankd::randomBytes(32));
            bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
            ::close(fd);
            if (!written) {
                std::fprintf(stderr, "rankd: cannot write the key file %s\n", path.c_str());
                return false;
            }
        }
        // A new key is read back like an old one, so both take the same path. Line ends are cut
        // off because a key file written by hand often ends with one, which would otherwise change
        // the hashes.
        secret = readFile(path);
        while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) secret.pop_back();
    }
    // Checked after the line ends are gone. This also catches a missing or unreadable file, whose
    // text is empty.
    if (secret.size() < 32) {
        std::fprintf(stderr, "rankd: the identifier hash key must have at least 32 characters\n");
        return false;
    }
    return true;
}

// The list of --games: ids separated by commas, each well formed.
bool parseGames(const std::string& list, std::vector<std::string>& games) {
    games.clear();
    std::stringstream items(list);
    // "a,,b" yields an empty item, which is refused, while "a," yields only "a", since getline
    // reports nothing after a final comma. An empty list yields no item and is caught after the
    // loop.
    for (std::string game; std::getline(items, game, ',');) {
        if (!rankd::isGameId(game)) {
            std::fprintf(stderr,
                         "rankd: --games: \"%s\" is not a game id (1 to 32 small letters, digits, '-' or "
                         "'_', starting with a letter or digit)\n",
                         game.c_str());
            return false;
        }
        // Order is kept because the first id becomes the default game.
        games.push_back(game);
    }
    if (games.empty()) std::fprintf(stderr, "rankd: --games names no game\n");
    return !games.empty();
}

std::function<std::int64_t()> makeClock(const std::string& clock_file) {
    if (clock_file.empty()) {
        return [] { return static_cast<std::int64_t>(std::time(nullptr)); };
    }
    // The path is captured by value, since the function outlives this call. The file is read again
    // at each call, so a test can move time by rewriting it; text that is no number reads as 0.
    return [clock_file] { return std::strtoll(readFile(clock_file).c_str(), nullptr, 10); };
}

// Plain HTTP and HTTPS both go through the service's own front, with the same limits.
std::unique_ptr<rankd::FrontServer> makeServer(const Options& options, int threads) {
    std::shared_ptr<rankd::TlsContext> tls;
    // Either option alone enters this branch, so half a pair leads to a load with an empty path
    // and not silently to plain HTTP.
    if (options.flag("--tls-cert") || options.flag("--tls-key")) {
        std::string problem;
        tls = rankd::TlsContext::load(options.get("--tls-cert"), options.get("--tls-key"), problem);
        if (!tls) {
            std::fprintf(stderr, "rankd: cannot load the TLS certificate and key (%s)\n", problem.c_str());
            return nullptr;
        }
    }
    return std::make_unique<rankd::FrontServer>(threads, rankd::RequestLimits{}, std::move(tls));
}

// Each waiting connection holds a descriptor; the default soft limit of 1,024 would let a few
// hundred idle clients keep every other one out.
void raiseDescriptorLimit() {
    // The soft limit may be raised as far as the hard one without privileges: 1,024 with a hard
    // limit of 4,096 becomes 4,096. Failure is not fatal; the process keeps the limit it had.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

// Exit codes: 2 for refused options, key or games, 1 when the store, the certificate or the port
// fails, 0 after --help or a normal end of listening.
int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) return options.flag("--help") ? 0 : 2;
    rankd::ServiceSettings settings;
    if (!loadSecret(options, settings.secret)) return 2;
    // Hours become seconds: the default 24 gives 86,400.
    settings.ticket_seconds = std::stoll(options.get("--ticket-hours", "24")) * 3600;
    settings.rate_limit = std::stod(options.get("--rate-limit", "20"));
    settings.trust_forwarded_for = options.flag("--trust-forwarded-for");
    settings.clock = makeClock(options.get("--clock-file"));
    if (!parseGames(options.get("--games", rankd::kDefaultGame), settings.games)) return 2;
    // Zero or a negative number is lifted to 1, so there is at least one request thread.
    int threads = std::max(1, std::stoi(options.get("--threads", "32")));
    int db_connections = std::max(1, std::stoi(options.get("--db-connections", "8")));

    std::unique_ptr<rankd::Store> store;
    try {
        // The first game goes to either back end, whose migration assigns it the rows from before
        // games were kept. The connection count matters to PostgreSQL alone.
        store = options.flag("--postgres")
                    ? rankd::openPostgresStore(options.get("--postgres"), db_connections, settings.games[0])
                    : rankd::openSqliteStore(options.get("--db", "rankd.sqlite3"), settings.games[0]);
    } catch (const rankd::StoreError& error) {
        std::fprintf(stderr, "rankd: %s\n", error.what());
        return 1;
    }

    raiseDescriptorLimit();
    std::unique_ptr<rankd::FrontServer> server = makeServer(options, threads);
    if (!server) return 1;
    server->set_tcp_nodelay(true);
    // Through the front the read timeout is the deadline of a whole request, headers and body.
    server->set_read_timeout(5, 0);
    server->set_write_timeout(5, 0);
    server->set_keep_alive_timeout(2);
    server->set_keep_alive_max_count(10000);
    // The HTTP library listens with room for only 5 connections not yet accepted, so a burst of
    // players opening the game at once had the rest dropped and retried a second later. Its
    // socket is made here, then listened on again with a deeper queue.
    int listening = -1;
    // A callback set here replaces the library's default one, so the default options are applied
    // by hand. It runs when binding creates the socket, so it must be set before that.
    server->set_socket_options([&listening](int sock) {
        httplib::default_socket_options(sock);
        listening = sock;
    });
    rankd::Service service(std::move(store), settings);
    service.install(*server);
    rankd::allowOrigins(*server, options.origins);
    // Answers to pages of other origins carry headers of their own, so only the routes write them.
    if (options.origins.empty()) {
        server->answerFromMemory("/v1/leaderboard",
                                 [&service](std::string_view query, const std::string& client) {
                                     return service.keptLeaderboard(query, client);
                                 });
    }

    std::string host = options.get("--host", "127.0.0.1");
    int port = std::stoi(options.get("--port", "8080"));
    if (port == 0)
        port = server->bind_to_any_port(host.c_str());
    else if (!server->bind_to_port(host.c_str(), port))
        port = -1;
    // A failed bind is always -1 here, and the test stops before listen is tried. Calling listen
    // again on a listening socket only changes its queue length.
    if (port < 0 || ::listen(listening, SOMAXCONN) != 0) {
        std::fprintf(stderr, "rankd: cannot listen on %s\n", host.c_str());
        return 1;
    }
    std::printf("rankd: listening on %s:%d\n", host.c_str(), port);
    // Output to a pipe or file is buffered, so without the flush a program that started the
    // service with port 0 would wait for the chosen port.
    std::fflush(stdout);
    return server->listen_after_bind() ? 0 : 1;
}
