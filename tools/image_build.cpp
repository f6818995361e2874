// rozorav-image-build OUTPUT: writes Rozorav's program image, built from the
// main window's table and the skin pictures, to OUTPUT.
#include "program_description.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    auto image = rozorav::image::writeProgramImage(rozorav::programDescription());
    if (!image) {
        std::fprintf(stderr, "%s: cannot build the image: %s\n", argv[0],
                     std::string(rozorav::image::message(image.error())).c_str());
        return 1;
    }
    // The builder reads back what it wrote: a build never embeds an image its
    // own reader refuses.
    auto check = rozorav::image::readProgramImage(image.value());
    if (!check) {
        std::fprintf(stderr, "%s: the written image does not read back: %s\n", argv[0],
                     std::string(rozorav::image::message(check.error())).c_str());
        return 1;
    }
    const std::string temporary = std::string(argv[1]) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(image->data()),
                  static_cast<std::streamsize>(image->size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], temporary.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
#ifdef _WIN32
    // Windows' rename never replaces a file: the image of an earlier build
    // goes first.
    std::remove(argv[1]);
#endif
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
