/*
 * Writes a C++ source in which each picture and icon stream becomes a uint8_t array, named by
 * prefix and index, inside an anonymous namespace, followed by two std::array tables of spans over
 * those arrays. The tables come after the arrays and reuse the same "picture" or "icon" plus index
 * names, so the order of steps in writeEmbeddedSource matters.
 */
#include "embedded_source.h"

#include <string>

namespace rozorav::skin::gen {
namespace {

void writeArray(std::ostream &out, const std::string &name, const std::vector<uint8_t> &bytes) {
    out << "const uint8_t " << name << "[" << bytes.size() << "] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Bytes go out as unsigned decimals, twenty to an indented line; a uint8_t streamed as it
        // is would print as a character.
        out << (i % 20 == 0 ? "\n    " : " ") << unsigned(bytes[i]) << ",";
    }
    out << "\n};\n\n";
}

void writeTable(std::ostream &out, const std::string &table, const std::string &prefix,
                size_t count) {
    out << "const std::array<std::span<const uint8_t>, " << count << "> " << table << " = {{\n";
    for (size_t i = 0; i < count; ++i)
        out << "    std::span<const uint8_t>(" << prefix << i << "),\n";
    out << "}};\n\n";
}

} // namespace

void writeEmbeddedSource(std::ostream &out, const std::vector<std::vector<uint8_t>> &pictures,
                         const std::vector<std::vector<uint8_t>> &icons) {
    out << "// Made by the skin generator at build time; edit the generator, not this file.\n"
        << "#include \"embedded_streams.h\"\n\n"
        << "namespace rozorav::skin::embedded {\nnamespace {\n\n";
    for (size_t i = 0; i < pictures.size(); ++i)
        writeArray(out, "picture" + std::to_string(i), pictures[i]);
    for (size_t i = 0; i < icons.size(); ++i)
        writeArray(out, "icon" + std::to_string(i), icons[i]);
    out << "} // namespace\n\n";
    writeTable(out, "pictureStreams", "picture", pictures.size());
    writeTable(out, "iconStreams", "icon", icons.size());
    out << "} // namespace rozorav::skin::embedded\n";
}

} // namespace rozorav::skin::gen
