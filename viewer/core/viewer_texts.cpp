/*
 * Holds the viewer's texts as a table with one row per ViewerText, each with a Chinese and an
 * English pattern. viewerText finds the row by a linear scan and fills the pattern's "{}" slots
 * from the caller's arguments in a single pass.
 */
#include "viewer/core/viewer_texts.h"

#include <array>
#include <utility>

namespace rozorav::viewer {
namespace {

struct Row {
    ViewerText what;
    const char *chinese;
    const char *english;
};

constexpr std::array rows{
    Row{ViewerText::windowTitle, "Rozorav 查看", "Rozorav Viewer"},
    Row{ViewerText::fileTitle, "{}（{}/{}）- Rozorav 查看", "{} ({}/{}) - Rozorav Viewer"},
    Row{ViewerText::passwordTitle, "输入密码", "Password"},
    Row{ViewerText::passwordPrompt, "受保护图片的密码：", "The protected pictures' password:"},
    Row{ViewerText::passwordAgain, "密码不对，请再输入一次：",
        "The password does not fit. Type it again:"},
    Row{ViewerText::decrypting, "正在解密…", "Decrypting…"},
    Row{ViewerText::noPicture, "此受保护文件中没有图片：{}",
        "This protected file holds no picture: {}"},
    Row{ViewerText::usage, "用法：rozorav-view 文件……", "Usage: rozorav-view FILE..."},
    Row{ViewerText::ok, "确定", "OK"},
    Row{ViewerText::cancel, "取消", "Cancel"},
};

} // namespace

std::string viewerText(Language language, ViewerText what,
                       std::initializer_list<std::string_view> args) {
    std::string_view pattern;
    // A ViewerText with no row leaves pattern empty, so the result is an empty string.
    for (const Row &row : rows)
        if (row.what == what)
            pattern = language == Language::chinese ? row.chinese : row.english;
    std::string text;
    auto arg = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        // Each "{}" takes the next argument. Once the arguments run out, any further "{}" stays as
        // written, and spare arguments are ignored. fileTitle in English with {"a.rzv","2","5"}
        // gives "a.rzv (2/5) - Rozorav Viewer".
        if (pattern.substr(i, 2) == "{}" && arg != args.end()) {
            text += *arg++;
            // Skips the "}" of the pair just replaced.
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

} // namespace rozorav::viewer
