// Small helpers the command-line tool's tests share: whole files in and out,
// the legacy layout written out by its rule, and reading what the tool writes
// to its terminal.
#pragma once

#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace cli_test {

inline std::string readFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeFile(const std::filesystem::path &path, const std::string &content) {
    std::ofstream(path, std::ios::binary) << content;
}

// The separator: the password's GBK bytes between two "@#$---@#$".
inline std::string separatorBytes(const std::string &passwordGbk) {
    return "@#$---@#$" + passwordGbk + "@#$---@#$";
}

// A legacy protected file: the picture cut after its first n/2 bytes (the
// head), the tail first, then the separator, then the head.
inline std::string protectedText(const std::string &picture, const std::string &passwordGbk) {
    const size_t head = picture.size() / 2;
    return picture.substr(head) + separatorBytes(passwordGbk) + picture.substr(0, head);
}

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

} // namespace cli_test
