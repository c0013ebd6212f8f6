// A private ser2net for the network port's tests: one connection of its own YAML, on
// 127.0.0.1 at a port the system chooses (port 0), found from its listening socket so
// that no connection makes it open the device. Stopped by its PID (and killed when it
// does not end on SIGTERM).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "support/pty_pair.hpp"

namespace testing_support {

class Ser2netServer {
  public:
    // `accepter` e.g. "telnet(rfc2217),tcp(nodelay)"; `device` the tty behind it;
    // `port` 0 for one the system picks (a restart passes the one it had).
    Ser2netServer(std::string accepter, std::string device, std::string options = "",
                  unsigned port = 0)
        : accepter_(std::move(accepter)), device_(std::move(device)), options_(std::move(options)) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "rtty-ser2net-XXXXXX").string();
        if (::mkdtemp(pattern.data())) folder_ = pattern;
        start(port);
    }
    ~Ser2netServer() {
        stop();
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }
    Ser2netServer(const Ser2netServer&) = delete;
    Ser2netServer& operator=(const Ser2netServer&) = delete;

    bool ok() const { return pid_ > 0 && port_ != 0; }
    unsigned port() const { return port_; }
    int pid() const { return pid_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string log() const {
        std::ifstream f(folder_ + "/ser2net.log");
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }

    // Start again (after stop()) on the same port.
    bool restart() {
        stop();
        return start(port_);
    }

    // SIGTERM, and SIGKILL when it has not ended within two seconds.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (!reaped(std::chrono::seconds(2))) {
            ::kill(pid_, SIGKILL);
            reaped(std::chrono::seconds(10));
        }
        pid_ = -1;
    }

  private:
    bool start(unsigned port) {
        if (folder_.empty()) return false;
        const std::string config = folder_ + "/ser2net.yaml";
        {
            std::ofstream f(config);
            f << "%YAML 1.1\n---\nconnection: &line\n"
              << "  accepter: " << accepter_ << ",127.0.0.1," << port << "\n"
              << "  connector: serialdev," << device_ << ",9600n81,local\n"
              << "  options:\n    banner: \"\"\n    mdns: false\n"
              << options_;
        }
        const std::string log = folder_ + "/ser2net.log";
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) {
                ::dup2(out, STDOUT_FILENO);
                ::dup2(out, STDERR_FILENO);
            }
            ::execlp("ser2net", "ser2net", "-n", "-d", "-u", "-c", config.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid_ < 0) return false;
        port_ = 0;
        pollUntil([&] { return (port_ = listeningPort()) != 0 || exited(); });
        return port_ != 0;
    }

    bool exited() {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }

    bool reaped(std::chrono::milliseconds within) {
        return pollUntil([&] { return exited(); }, within);
    }

    // The port of its listening TCP socket: the sockets among its descriptors, looked
    // up in the kernel's table by inode.
    unsigned listeningPort() const {
        if (pid_ <= 0) return 0;
        const std::string proc = "/proc/" + std::to_string(pid_);
        std::set<std::string> inodes;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(proc + "/fd", ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            std::error_code linkEc;
            const std::string target = std::filesystem::read_symlink(it->path(), linkEc).string();
            if (target.rfind("socket:[", 0) == 0)
                inodes.insert(target.substr(8, target.size() - 9));
        }
        std::ifstream table(proc + "/net/tcp");
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >>
                  uid >> timeout >> inode))
                continue;
            if (state != "0A" || !inodes.count(inode)) continue;  // 0A: listening
            return static_cast<unsigned>(
                std::stoul(local.substr(local.find(':') + 1), nullptr, 16));
        }
        return 0;
    }

    std::string accepter_, device_, options_;
    std::string folder_;
    int pid_ = -1;
    unsigned port_ = 0;
};

}  // namespace testing_support
