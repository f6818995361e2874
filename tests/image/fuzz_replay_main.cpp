// Runs a fuzz target over saved inputs, without libFuzzer: every file named on
// the command line, and every file inside a directory named there.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// Reads the file whole and passes its bytes to the fuzz target. It returns false only when the
// file cannot be opened, and the target's own return value is ignored.
bool replay(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    // The extra parentheses around the first iterator keep this a variable definition rather than
    // a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char **argv) {
    size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        // Directories are walked recursively and only regular files are replayed. The first file
        // that cannot be read ends the whole run with status 1.
        if (std::filesystem::is_directory(path)) {
            for (const auto &entry : std::filesystem::recursive_directory_iterator(path)) {
                if (!entry.is_regular_file())
                    continue;
                if (!replay(entry.path()))
                    return 1;
                ++count;
            }
        } else if (replay(path)) {
            ++count;
        } else {
            return 1;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    // A run that replayed nothing fails, for example one with no arguments or only empty
    // directories.
    return count ? 0 : 1;
}
