/*
 * Lists the files named when the program was started, from the process's own NUL-separated
 * argument block. filesNamedIn skips the first entry, which is the program's name, and drops empty
 * arguments and the first "--". It converts each other argument from UTF-8 to GB18030, keeping the
 * raw bytes when conversion fails.
 */
#include "kernel/core/command_line.h"

#include "gbk.h"

#include <fstream>
#include <iterator>

namespace kcore {

std::vector<std::string> filesNamedIn(const std::string &argumentBlock) {
    std::vector<std::string> files;
    size_t start = argumentBlock.find('\0');
    if (start == std::string::npos)
        return files; // the program's name alone
    ++start;
    bool optionsEnded = false;
    while (start < argumentBlock.size()) {
        size_t end = argumentBlock.find('\0', start);
        if (end == std::string::npos)
            end = argumentBlock.size();
        const std::string argument = argumentBlock.substr(start, end - start);
        // Only the first "--" is dropped: with "prog\0--\0--\0a" the files are "--" and "a".
        if (!optionsEnded && argument == "--")
            optionsEnded = true;
        else if (!argument.empty())
            files.push_back(rozorav::gbk::convert(argument, "UTF-8", "GB18030").value_or(argument));
        start = end + 1;
    }
    return files;
}

std::vector<std::string> filesNamedOnCommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    return filesNamedIn(std::string(std::istreambuf_iterator<char>(in), {}));
}

} // namespace kcore
