/*
 * Holds the target rules shared by both platforms: the random hidden name for a temporary file,
 * and the check of what stands at the output path.
 */
#include "target_rules.h"

#include <unistd.h>

namespace rozorav::files {

namespace detail {

std::string randomHiddenName() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[8] = {};
    // If the system source fails, a name is still made from the process id and a counter within
    // the process, so successive calls give different names.
    if (!systemRandom(random, sizeof random)) {
        static unsigned counter = 0;
        const unsigned long seed = static_cast<unsigned long>(getpid()) * 7919 + ++counter;
        for (size_t i = 0; i < sizeof random; ++i)
            random[i] = static_cast<unsigned char>(seed >> (i * 5));
    }
    std::string name = ".rzv";
    for (unsigned char r : random)
        name += kLetters[r % (sizeof kLetters - 1)];
    return name;
}

} // namespace detail

Outcome checkTarget(const std::string &path, bool replaceExisting) {
    const std::string name = detail::nameOf(path);
    // An empty name (a path ending in a separator) or a dot entry can only mean a folder.
    if (name.empty() || name == "." || name == "..")
        return {Failure::folder, 0};
    const TargetKind kind = targetKind(path);
    if (kind == TargetKind::missing)
        return {};
    if (detail::isSpecialOrFolder(kind))
        return detail::refusalFor(kind);
    return replaceExisting ? Outcome{} : Outcome{Failure::exists, 0};
}

} // namespace rozorav::files
