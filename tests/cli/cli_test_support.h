// Small helpers the command-line tool's tests share: whole files in and out,
// the legacy layout written out by its rule (cli_test_files.h), and reading
// what the tool writes to its terminal.
#pragma once

#include "cli_test_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace cli_test {

// Reads the terminal into `seen` until it holds `wanted` (true), or, with
// `wanted` empty, until the terminal closes (true). False when nothing more
// comes within 20 s or the terminal closes before `wanted` showed.
inline bool readUntil(int terminal, std::string &seen, const std::string &wanted) {
    char buffer[256];
    while (wanted.empty() || seen.find(wanted) == std::string::npos) {
        pollfd p{terminal, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0)
            return false;
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0)
            return wanted.empty();
        seen.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// A fresh folder under /tmp with a "work" folder inside, where the tool runs;
// the outer folder holds what the tests feed it and catch from it. Removed,
// with everything in it, when the object goes.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string &prefix) {
        std::string pattern = "/tmp/" + prefix + ".XXXXXX";
        root_ = mkdtemp(pattern.data());
        work_ = root_ / "work";
        std::filesystem::create_directory(work_);
    }
    ~ScratchFolder() {
        if (socket_ >= 0)
            close(socket_);
        std::filesystem::remove_all(root_);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::filesystem::path &work() const { return work_; }

    // Every name in the work folder: a temporary file left behind shows here.
    std::set<std::string> names() const {
        std::set<std::string> all;
        for (const auto &entry : std::filesystem::directory_iterator(work_))
            all.insert(entry.path().filename().string());
        return all;
    }

    // A listening-capable socket bound at `name` in the work folder.
    void makeSocket(const std::string &name) {
        socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = (work_ / name).string();
        ASSERT_LT(path.size(), sizeof address.sun_path);
        path.copy(address.sun_path, path.size());
        ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    }

  protected:
    // In a child about to run the tool: opens `path` as descriptor `target`.
    static void redirect(const char *path, int flags, int target) {
        const int fd = open(path, flags, 0600);
        if (fd < 0 || dup2(fd, target) < 0)
            _exit(127);
        close(fd);
    }

    std::filesystem::path root_;
    std::filesystem::path work_;

  private:
    int socket_ = -1;
};

} // namespace cli_test
