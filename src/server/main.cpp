// pothivan-server: the account, cloud backup, pairing and update service of Pothivan.
//   pothivan-server [--config FILE] [--data DIR] [--listen HOST:PORT]
//   pothivan-server [--config FILE] [--data DIR] user add NAME EMAIL   (password on standard input)
// Without a configuration file it serves plain http on the loopback interface only, and writes
// the confirmation mails to DATA/outbox instead of sending them.
#include <sys/resource.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <pthread.h>

#include "server/config.h"
#include "server/connection_gate.h"
#include "server/folder_file_store.h"
#include "server/log.h"
#include "server/mailer.h"
#include "server/secrets.h"
#include "server/service.h"
#include "server/sqlite_account_store.h"

namespace {

using namespace pv::server;

// Returns 2, the exit code of a wrong command line, so that callers can return the result
// directly.
int Usage() {
    std::cerr << "usage: pothivan-server [--config FILE] [--data DIR] [--listen HOST:PORT]\n"
                 "       pothivan-server [--config FILE] [--data DIR] user add NAME EMAIL\n"
                 "           user add: makes a confirmed account; the password is read from standard input\n"
                 "           --listen: plain http only on 127.0.0.1 or ::1 (port 0: any free port)\n";
    return 2;
}

// Both the server and "user add" come through here, so either can be the first run on an empty
// machine. The folder is closed to other users before the database is created in it.
std::shared_ptr<SqliteAccountStore> OpenAccounts(const ServerConfig& config) {
    std::filesystem::create_directories(config.data);
    std::filesystem::permissions(config.data, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return std::make_shared<SqliteAccountStore>(config.data / "accounts.sqlite");
}

// Needs no running server. It opens only the account database and not the file store, whose
// constructor would empty incoming/ under a server that is receiving uploads.
int AddUser(const ServerConfig& config, const std::string& name, const std::string& email) {
    std::string password;
    std::getline(std::cin, password);
    // Input with Windows line ends leaves a '\r' that would otherwise become part of the password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    // Checked before the database is opened, so a refused password creates nothing on disk.
    if (password.size() < 8) {
        std::cerr << "pothivan-server: the password (one line on standard input) needs at least 8 characters\n";
        return 1;
    }
    auto accounts = OpenAccounts(config);
    long long id = 0;
    switch (accounts->CreateUser(name, email, HashPassword(password), true, &id)) {
    case NewUserResult::NameTaken:
        std::cerr << "pothivan-server: the user name " << name << " is taken\n";
        return 1;
    case NewUserResult::EmailTaken:
        std::cerr << "pothivan-server: the address " << email << " is taken\n";
        return 1;
    case NewUserResult::Created:
        break;
    }
    // Standard output carries only this JSON line and errors go to standard error, so a script can
    // read the id directly.
    std::cout << "{\"user\":" << id << "}\n";
    return 0;
}

int Serve(const ServerConfig& configIn) {
    ServerConfig config = configIn;
    // Signals are taken by one thread with sigwait; every other thread has them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    auto accounts = OpenAccounts(config);
    auto files = std::make_shared<FolderFileStore>(config.data / "backups");
    std::unique_ptr<Mailer> mailer =
        config.smtp ? MakeSmtpMailer(*config.smtp) : MakeOutboxMailer(config.data / "outbox");

    // Every connection is a file: room for the gate's limit of connections beside the files.
    rlimit openFiles{};
    if (getrlimit(RLIMIT_NOFILE, &openFiles) == 0 && openFiles.rlim_cur < openFiles.rlim_max) {
        openFiles.rlim_cur = openFiles.rlim_max;
        setrlimit(RLIMIT_NOFILE, &openFiles);
    }
    std::unique_ptr<httplib::Server> server = MakeGatedServer(config);
    // Not the library's SO_REUSEPORT: with it a second service on a port in use starts too, and
    // the kernel deals the connections out between the two. SO_REUSEADDR only lets a restart
    // bind while the old connections linger in TIME_WAIT.
    server->set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    int port = config.port;
    errno = 0;
    if (port == 0) {
        port = server->bind_to_any_port(config.host);
        if (port <= 0) throw std::runtime_error("cannot listen on " + config.host);
        config.port = port;
    } else if (!server->bind_to_port(config.host, port)) {
        std::string where = config.host + ":" + std::to_string(port);
        if (errno == EADDRINUSE)
            throw std::runtime_error("cannot listen on " + where +
                                     ": the port is in use (is another pothivan-server running?)");
        throw std::runtime_error("cannot listen on " + where);
    }
    Service service(config, accounts, files, std::move(mailer));
    if (int removed = service.RemoveOrphans())
        Log("removed " + std::to_string(removed) + " stored file(s) that no backup record names");
    service.Mount(*server);

    std::atomic<bool> ended{false};
    std::thread signalThread([&] {
        int received = 0;
        sigwait(&signals, &received);
        if (received == 0 || ended) return;
        Log("stopping (signal " + std::to_string(received) + "): no new connections; uploads in progress get " +
            std::to_string(config.shutdownGraceSeconds) + " s to finish");
        server->stop();
        // Uploads still running after the grace time are abandoned: never listed.
        std::this_thread::sleep_for(std::chrono::seconds(config.shutdownGraceSeconds));
        service.Abandon();
    });
    Log("listening on " + config.BaseUrl() + (config.smtp ? "" : " (no SMTP server: mails go to the outbox folder)"));
    std::cout << "listening on " << config.BaseUrl() << std::endl;
    bool ok = server->listen_after_bind();
    // The signal thread uses this function's locals: it is woken (when the server ended on its
    // own) and joined, after it has given running uploads their grace time on a stop.
    ended = true;
    pthread_kill(signalThread.native_handle(), SIGTERM);
    signalThread.join();
    Log("stopped");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::optional<std::string> configFile, data, listen;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Points at the variable that the option fills, or is null for any other argument. A
        // repeated option overwrites the earlier value.
        std::optional<std::string>* option = a == "--config"   ? &configFile
                                             : a == "--data"   ? &data
                                             : a == "--listen" ? &listen
                                                               : nullptr;
        if (option) {
            // The next argument is taken as the value whatever it looks like; only a missing one
            // is an error.
            if (i + 1 >= argc) return Usage();
            *option = argv[++i];
        } else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else if (a.starts_with("--")) {
            return Usage();
        } else {
            args.push_back(a);
        }
    }
    // The words must match exactly; any other plain argument leads to the usage text and not to a
    // server start.
    const bool userAdd = args.size() == 4 && args[0] == "user" && args[1] == "add";
    if (!args.empty() && !userAdd) return Usage();
    try {
        InitSecrets();
        ServerConfig config = configFile ? LoadConfig(*configFile) : ServerConfig{};
        // The command line is applied after the file, so it wins.
        if (data) config.data = *data;
        if (listen) SetListen(config, *listen);
        // Derived only after --data is known: "--data /srv/pv" gives /srv/pv/updates unless the
        // file sets its own folder.
        if (config.updates.empty()) config.updates = config.data / "updates";
        // Comes after all overrides and defaults, so it checks the values that will really be
        // used.
        Validate(config);
        // Must come before AddUser or Serve, so that passwords are hashed at the configured cost.
        SetPasswordCost({config.argonOps, config.argonMemory, config.argonParallel});
        if (userAdd) return AddUser(config, args[2], args[3]);
        return Serve(config);
    } catch (const ConfigError& e) {
        // Configuration errors share exit code 2 with a wrong command line; other failures give 1.
        std::cerr << "pothivan-server: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "pothivan-server: " << e.what() << "\n";
        return 1;
    }
}
