// Build-time program: draws the skin pictures and icons, writes them as .gif files and as a
// C++ source that embeds their bytes.
//   skin_generator <gif folder> <source file>

#include "embedded_source.h"
#include "skin_set.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

namespace gen = rozorav::skin::gen;

void writeFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

std::string numbered(const char *stem, int number, int digits) {
    std::string n = std::to_string(number);
    return stem + std::string(size_t(std::max(0, digits - int(n.size()))), '0') + n + ".gif";
}

void run(const std::filesystem::path &gifFolder, const std::filesystem::path &sourceFile) {
    std::filesystem::create_directories(gifFolder);
    auto pictures = gen::encodePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        writeFile(gifFolder / numbered("picture", int(i) + 1, 2), pictures[i]);
    std::vector<std::vector<uint8_t>> icons;
    for (int size : gen::kIconSizes) {
        icons.push_back(gen::encodeIcon(size));
        writeFile(gifFolder / numbered("icon", size, 2), icons.back());
    }
    // Written last and whole, so a failed run never leaves a source that looks complete.
    std::filesystem::path partial = sourceFile;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        gen::writeEmbeddedSource(out, pictures, icons);
        if (!out.flush())
            throw std::runtime_error("cannot write " + partial.string());
    }
    std::filesystem::rename(partial, sourceFile);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " <gif folder> <source file>\n";
        return 2;
    }
    try {
        run(argv[1], argv[2]);
    } catch (const std::exception &e) {
        std::cerr << argv[0] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
