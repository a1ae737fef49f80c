#pragma once

// What the ranking service tests run: the real service program on a free loopback port, and a
// throwaway PostgreSQL cluster in a temporary folder, both stopped by their destructors.

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace golazor::test {

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    explicit TempFolder(const std::string& stem) {
        std::string pattern = (std::filesystem::temp_directory_path() / (stem + ".XXXXXX")).string();
        path_ = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

/// Output and exit status of a shell command.
inline int runShell(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    return pclose(pipe);
}

/// A PostgreSQL cluster of its own, listening only on a socket in its folder. As root the server
/// runs as the "postgres" user, since PostgreSQL refuses to run as root.
class PostgresCluster {
  public:
    PostgresCluster() : folder_("rankd-pg") {
        std::string output;
        if (runShell("ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1", output) != 0 ||
            output.empty()) {
            problem_ =
                "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin); tools/deps.sh installs it";
            return;
        }
        bin_ = output.substr(0, output.find('\n'));
        std::string dir = folder_.path().string();
        if (geteuid() == 0) runShell("chown postgres " + dir, output);
        std::string start = bin_ + "/initdb -D " + dir + "/data -A trust -U rankd -N >" + dir +
                            "/initdb.log && " + bin_ + "/pg_ctl -D " + dir + "/data -o \"-F -k " + dir +
                            " -c listen_addresses='' -p 5432\" -l " + dir + "/server.log -w -s start";
        if (runShell(asOwner(start), output) != 0) {
            problem_ = "the throwaway PostgreSQL cluster did not start: " + output;
            return;
        }
        running_ = true;
    }
    ~PostgresCluster() {
        if (!running_) return;
        std::string output;
        runShell(asOwner(bin_ + "/pg_ctl -D " + folder_.path().string() + "/data -m immediate -s stop"),
                 output);
    }
    bool running() const { return running_; }
    const std::string& problem() const { return problem_; }

    /// Creates an empty database and returns the connection string of it.
    std::string newDatabase(const std::string& name) {
        std::string output;
        runShell(bin_ + "/createdb -h " + folder_.path().string() + " -p 5432 -U rankd " + name, output);
        return "host=" + folder_.path().string() + " port=5432 user=rankd dbname=" + name;
    }

  private:
    std::string asOwner(const std::string& command) const {
        if (geteuid() != 0) return command;
        std::string quoted = "'";
        for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return "su postgres -s /bin/sh -c " + quoted + "'";
    }

    TempFolder folder_;
    std::string bin_;
    std::string problem_;
    bool running_ = false;
};

/// The service program, started with `args` and `env` (NAME=value), listening on a free port.
class RankdProcess {
  public:
    RankdProcess(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        std::vector<std::string> all = {GOLAZOR_RANKD_BIN, "--port", "0"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<std::string> environment(env);
        for (char** entry = environ; *entry; ++entry) environment.push_back(*entry);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(out[1]);
        FILE* stream = fdopen(out[0], "r");
        char line[256];
        if (stream && fgets(line, sizeof line, stream)) {
            std::string text = line;
            std::size_t colon = text.rfind(':');
            if (text.find("listening on") != std::string::npos && colon != std::string::npos) {
                port_ = std::stoi(text.substr(colon + 1));
            }
        }
        if (stream) fclose(stream);
    }
    ~RankdProcess() { stop(); }

    int port() const { return port_; }
    /// True while the program runs.
    bool alive() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == 0) return true;
        pid_ = -1;
        return false;
    }
    /// Stops the program; true when it was still running and ended by that request, not by a crash.
    bool stop() {
        if (pid_ <= 0) return false;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM;
    }

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

/// A self-signed certificate for "localhost" and 127.0.0.1 and its key, as cert.pem and key.pem in
/// `folder`: a client that trusts cert.pem checks the service's name as the game's client does.
inline void writeSelfSignedCertificate(const std::filesystem::path& folder) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* names =
        X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    X509_add_ext(cert, names, -1);
    X509_EXTENSION_free(names);
    X509_sign(cert, key, EVP_sha256());
    FILE* out = std::fopen((folder / "cert.pem").c_str(), "w");
    PEM_write_X509(out, cert);
    std::fclose(out);
    out = std::fopen((folder / "key.pem").c_str(), "w");
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(cert);
    EVP_PKEY_free(key);
}

/// One answer: HTTP status (0 when no answer came) and the JSON body (null when none).
struct Answer {
    int status = 0;
    nlohmann::json body;
    std::string errorCode() const {
        return body.is_object() && body.contains("error") ? body["error"].value("code", "") : "";
    }
};

inline Answer answerOf(const httplib::Result& result) {
    Answer answer;
    if (!result) return answer;
    answer.status = result->status;
    answer.body = nlohmann::json::parse(result->body, nullptr, false);
    return answer;
}

}  // namespace golazor::test
