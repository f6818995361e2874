// A fresh folder per test, with helpers to make what a target can be.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#endif

namespace rozorav::files::testing {

namespace fs = std::filesystem;

// Gives each test its own empty folder under the system temp directory and removes it with
// everything in it at TearDown.
class Folder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        // Up to 100 random names are tried; create_directory returns false for a name that already
        // exists, so a folder left by another run is never reused.
        for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
            const fs::path candidate =
                fs::temp_directory_path() / ("rozorav-files-test." + std::to_string(random()));
            if (fs::create_directory(candidate))
                root_ = candidate;
        }
        // If every attempt collided, root_ stays empty and the test stops here.
        ASSERT_FALSE(root_.empty());
    }
    void TearDown() override {
        // The socket from makeSocket is closed before its file is removed with the folder.
        if (socket_ >= 0)
            close(socket_);
        fs::remove_all(root_);
    }

    // The path as the file code takes it: UTF-8 on every platform.
    std::string path(const std::string &name) const { return utf8(root_ / fromUtf8(name)); }
    static std::string utf8(const fs::path &p) {
        const auto text = p.u8string();
        return std::string(text.begin(), text.end());
    }
    static fs::path fromUtf8(const std::string &text) {
        return fs::path(std::u8string(text.begin(), text.end()));
    }

    void put(const std::string &name, const std::string &content) const {
        // path() yields UTF-8 text, so it is turned back into an fs::path for the stream, which
        // makes non-ASCII names open correctly; content is written in binary, with no newline
        // translation.
        std::ofstream(fromUtf8(path(name)), std::ios::binary) << content;
    }
    std::string get(const std::string &name) const {
        std::ifstream in(fromUtf8(path(name)), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Every name in the folder: a temporary file left behind shows here.
    std::set<std::string> names() const {
        std::set<std::string> all;
        for (const auto &entry : fs::directory_iterator(root_))
            all.insert(utf8(entry.path().filename()));
        return all;
    }
#ifndef _WIN32
    void makeSocket(const std::string &name) {
        socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string p = path(name);
        // Strictly less leaves room for the terminating zero, which the zero-filled address
        // already supplies after the copy.
        ASSERT_LT(p.size(), sizeof address.sun_path);
        p.copy(address.sun_path, p.size());
        ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    }
#endif

  private:
    fs::path root_;
    // -1 means makeSocket was never called.
    int socket_ = -1;
};

} // namespace rozorav::files::testing
