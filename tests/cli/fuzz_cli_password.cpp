// Fuzz target: the password file of rozorav-cli, read by the tool's own reader
// and turned into GBK. The password is the file minus a leading UTF-8
// byte-order mark and one trailing LF or CR LF, refused when it still holds a
// control character or is not UTF-8 (which ASCII always is; what is accepted
// iconv decodes as UTF-8 too); its GBK form reads back as exactly that text
// (two different passwords never give the same bytes); ASCII passes
// unchanged; an empty password is refused only for protecting.
//
// Input: the content of the password file.
#include "gbk.h"
#include "password_input.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace rozorav::cli;
using namespace rozorav::jobs;

// The file lives in memory; the reader opens it by its /proc name.
class MemoryFile {
  public:
    MemoryFile() : fd_(memfd_create("password", MFD_CLOEXEC)) {
        if (fd_ < 0)
            std::abort();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    void set(const uint8_t *data, size_t size) {
        if (ftruncate(fd_, 0) != 0 ||
            (size > 0 && pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size)))
            std::abort();
    }
    const std::string &path() const { return path_; }

  private:
    int fd_;
    std::string path_;
};

void useUtf8Locale() {
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr ||
        std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::abort();
}

bool isAscii(const std::string &text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void checkConversion(const std::string &typed, bool protecting) {
    std::string password;
    try {
        password = std::string(passwordToGbk(Language::english, typed, protecting).view());
    } catch (const JobError &error) {
        if (error.status != exitUsage || error.message.empty() ||
            (isAscii(typed) && !(protecting && typed.empty())))
            std::abort();
        return;
    }
    if ((protecting && password.empty()) || (isAscii(typed) && password != typed) ||
        password.size() > typed.size() || rozorav::gbk::toUtf8(password) != typed)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const bool localeSet = (useUtf8Locale(), true);
    static MemoryFile file;
    (void)localeSet;
    file.set(data, size);
    std::string content(reinterpret_cast<const char *>(data), size);
    if (content.starts_with("\xEF\xBB\xBF"))
        content.erase(0, 3);
    if (content.ends_with("\r\n"))
        content.resize(content.size() - 2);
    else if (content.ends_with('\n'))
        content.pop_back();
    const bool hasControl = std::any_of(content.begin(), content.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    std::string typed;
    try {
        typed = std::string(readPasswordFile(Language::english, file.path()).view());
    } catch (const JobError &error) {
        // Only a file too large to be a password, one that is not UTF-8, or
        // one with a control character, is refused.
        const bool notUtf8 = error.message.find("not UTF-8") != std::string::npos;
        if (error.status != exitUsage || (notUtf8 && isAscii(content)) ||
            (size <= 64 * 1024 && !hasControl && !notUtf8))
            std::abort();
        return 0;
    }
    if (hasControl || typed != content || !rozorav::gbk::convert(typed, "UTF-8", "UTF-32LE"))
        std::abort();
    checkConversion(typed, true);
    checkConversion(typed, false);
    return 0;
}
