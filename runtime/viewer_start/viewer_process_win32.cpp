#include "runtime/viewer_start/viewer_process.h"

namespace rozorav::viewer_start {

void appendQuoted(std::wstring &line, const wchar_t *argument) {
    line += L" \"";
    size_t backslashes = 0;
    for (const wchar_t *c = argument; *c; ++c) {
        if (*c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(*c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        line += *c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
}

} // namespace rozorav::viewer_start
