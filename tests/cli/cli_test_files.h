// Helpers the command-line tool's tests share on every system: whole files in
// and out, and the legacy layout written out by its rule.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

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

// A new, empty folder in the system's temporary folder, its name `prefix`
// and a random suffix. The caller removes it.
inline std::filesystem::path makeFreshFolder(const std::string &prefix) {
    std::random_device random;
    for (;;) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / (prefix + "." + std::to_string(random()));
        if (std::filesystem::create_directory(folder))
            return folder;
    }
}

} // namespace cli_test
