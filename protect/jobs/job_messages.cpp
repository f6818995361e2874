/*
 * Holds every user-facing text of the tool in English and Chinese, and turns it into strings for
 * the terminal. kTexts maps each Text value to two patterns in which every {} is a hole. The usage
 * row is chosen at compile time: one wording for Windows, one for other systems. message finds a
 * row, converts its literal pieces from UTF-8 into the terminal's encoding, and fills the holes
 * with the caller's arguments in order. cause gives the reason text for an errno value, already
 * converted, so it can be passed to message as an argument.
 */
#include "job_messages.h"

#include "gbk.h"
#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rozorav::jobs {

namespace {

// A row of kTexts: the Text it answers and one pattern per language. Holes are positional, not
// numbered, so a pattern that shows a value twice needs it twice among the arguments. For
// unknownOption, "-x" must be passed as {"-x", "-x"} to print both the option and "./-x"; passed
// once, the second hole stays empty. A pattern cannot contain a literal {}, since every {} is read
// as a hole.
struct Entry {
    // Found by message with a linear scan. A Text absent from the table gives an empty message.
    Text what;
    // Used for every language other than chinese. Its non-ASCII characters, such as the ellipsis
    // in derivingKey, also pass through toTerminal.
    const char *english;
    // UTF-8 in the source. message converts it piece by piece, so it reaches the terminal in
    // textEncoding() when gbk::convert can produce that, and as UTF-8 otherwise.
    const char *chinese;
};

// One row per message; the order need not follow the enum.
constexpr Entry kTexts[] = {
// The help names the system's own conventions: on Windows no FIFOs,
// sockets or manual page, and examples that run in cmd and PowerShell alike.
#ifdef _WIN32
    {Text::usage,
     "Usage: rozorav-cli protect INPUT OUTPUT [OPTION...]\n"
     "       rozorav-cli restore INPUT OUTPUT [OPTION...]\n"
     "       rozorav-cli protect|restore --each FILE|FOLDER... [OPTION...]\n"
     "       rozorav-cli --help | --version\n"
     "\n"
     "  protect  writes OUTPUT: INPUT encrypted under the password (Argon2id and\n"
     "           ChaCha20-Poly1305), its base name kept inside. INPUT \"-\" reads\n"
     "           standard input as it comes.\n"
     "  restore  writes OUTPUT: the file held in INPUT, in either format; nothing\n"
     "           is written unless the whole file is intact. OUTPUT \"-\" writes to\n"
     "           standard output as the file is read: if the file turns out damaged\n"
     "           or cut short, the tool ends with status 4, but the bytes already\n"
     "           written cannot be taken back.\n"
     "\n"
     "Options:\n"
     "  --legacy              protect in the old format: the picture's halves swapped\n"
     "                        with the password between them in plain text (not\n"
     "                        encryption; for older Rozorav versions only).\n"
     "  --each                protect each FILE to FILE.rzv, or restore each FILE\n"
     "                        beside it under its stored name; one password for all.\n"
     "                        A FOLDER gives its files (protect: all but *.rzv;\n"
     "                        restore: the *.rzv ones) in name order. * and ? in the\n"
     "                        last part of a name match files, as in dir.\n"
     "  --recursive           with --each, the files of a FOLDER's subfolders too.\n"
     "  --remove-original     protect: once the protected file, read back from the\n"
     "                        disk, gives the picture again, remove the picture.\n"
     "  --password-file FILE  read the password from FILE (\"-\": standard input) as\n"
     "                        UTF-8, a byte-order mark and one trailing newline\n"
     "                        removed. Without it the password is asked in the\n"
     "                        console; never from the command line.\n"
     "  --force               replace an existing output (never a folder or a\n"
     "                        device); with --each, existing outputs are skipped\n"
     "                        without it.\n"
     "  --help, --version     print this help or the version.\n"
     "  --                    ends the options: a name after it that begins with \"-\"\n"
     "                        is a file (or write .\\-name.jpg).\n"
     "\n"
     "Examples (cmd or PowerShell, in the folder of rozorav-cli.exe):\n"
     "  .\\rozorav-cli.exe protect photo.jpg photo.jpg.rzv\n"
     "  .\\rozorav-cli.exe restore photo.jpg.rzv back.jpg --password-file pw.txt\n"
     "  .\\rozorav-cli.exe protect --each \"C:\\Pictures\\*.png\"\n"
     "  .\\rozorav-cli.exe restore --each \"C:\\Pictures\" --recursive\n"
     "\n"
     "Exit status: 0 done; 1 wrong password; 2 usage error; 3 a file could not be\n"
     "read or written; 4 the file is damaged or not a protected file. With --each,\n"
     "the highest status of the files (a skipped one counts 0).\n",
     "用法：rozorav-cli protect 输入文件 输出文件 [选项...]\n"
     "      rozorav-cli restore 输入文件 输出文件 [选项...]\n"
     "      rozorav-cli protect|restore --each 文件|文件夹... [选项...]\n"
     "      rozorav-cli --help | --version\n"
     "\n"
     "  protect  写出输出文件：用密码加密的输入文件（Argon2id 与 ChaCha20-Poly1305），\n"
     "           文件名保存在其中。输入文件为“-”时边读边处理标准输入。\n"
     "  restore  写出输出文件：受保护文件（两种格式皆可）中的文件；只有整个文件完好时\n"
     "           才会写出。输出文件为“-”时边读边写到标准输出：若文件已损坏或被截断，\n"
     "           以状态 4 结束，但已写出的字节无法收回。\n"
     "\n"
     "选项：\n"
     "  --legacy              以旧格式保护：图片两半交换顺序，中间是明文密码\n"
     "                        （不是加密，仅供旧版 Rozorav 使用）。\n"
     "  --each                把每个文件保护为“文件.rzv”，或把每个文件还原到它旁边，\n"
     "                        使用其中保存的文件名；所有文件使用同一个密码。\n"
     "                        给出文件夹时按名称顺序处理其中的文件（protect：除 *.rzv\n"
     "                        以外的文件；restore：*.rzv 文件）。名称最后一部分中的\n"
     "                        * 和 ? 匹配文件，与 dir 相同。\n"
     "  --recursive           与 --each 一起使用：也处理文件夹的各级子文件夹中的文件。\n"
     "  --remove-original     protect：从磁盘读回受保护的文件并确认能还原出原图片后，\n"
     "                        删除原图片。\n"
     "  --password-file 文件  从文件按 UTF-8 读取密码（“-”表示标准输入），去掉开头的\n"
     "                        字节顺序标记和末尾的一个换行。不给出时在控制台中询问\n"
     "                        密码；密码从不取自命令行。\n"
     "  --force               替换已存在的输出文件（绝不替换文件夹或设备）；\n"
     "                        使用 --each 而不给出它时，跳过已存在的输出文件。\n"
     "  --help, --version     显示本帮助或版本。\n"
     "  --                    结束选项：其后以“-”开头的名称也是文件\n"
     "                        （或写作 .\\-name.jpg）。\n"
     "\n"
     "示例（cmd 或 PowerShell，在 rozorav-cli.exe 所在的文件夹中）：\n"
     "  .\\rozorav-cli.exe protect photo.jpg photo.jpg.rzv\n"
     "  .\\rozorav-cli.exe restore photo.jpg.rzv back.jpg --password-file pw.txt\n"
     "  .\\rozorav-cli.exe protect --each \"C:\\Pictures\\*.png\"\n"
     "  .\\rozorav-cli.exe restore --each \"C:\\Pictures\" --recursive\n"
     "\n"
     "退出状态：0 完成；1 密码错误；2 用法错误；3 文件无法读取或写入；\n"
     "4 文件已损坏或不是受保护的文件。使用 --each 时取各文件中最大的状态\n"
     "（跳过的文件记为 0）。\n"},
#else
    {Text::usage,
     "Usage: rozorav-cli protect INPUT OUTPUT [OPTION...]\n"
     "       rozorav-cli restore INPUT OUTPUT [OPTION...]\n"
     "       rozorav-cli protect|restore --each FILE|FOLDER... [OPTION...]\n"
     "       rozorav-cli --help | --version\n"
     "\n"
     "  protect  writes OUTPUT: INPUT encrypted under the password (Argon2id and\n"
     "           ChaCha20-Poly1305), its base name kept inside. INPUT \"-\" reads\n"
     "           standard input as it comes.\n"
     "  restore  writes OUTPUT: the file held in INPUT, in either format; nothing\n"
     "           is written unless the whole file is intact. OUTPUT \"-\" writes to\n"
     "           standard output as the file is read: if the file turns out damaged\n"
     "           or cut short, the tool ends with status 4, but the bytes already\n"
     "           written cannot be taken back.\n"
     "\n"
     "Options:\n"
     "  --legacy              protect in the old format: the picture's halves swapped\n"
     "                        with the password between them in plain text (not\n"
     "                        encryption; for older Rozorav versions only).\n"
     "  --each                protect each FILE to FILE.rzv, or restore each FILE\n"
     "                        beside it under its stored name; one password for all.\n"
     "                        A FOLDER gives its regular files (protect: all but\n"
     "                        *.rzv; restore: the *.rzv ones) in name order.\n"
     "  --recursive           with --each, the files of a FOLDER's subfolders too;\n"
     "                        a symbolic link to a folder is not followed.\n"
     "  --remove-original     protect: once the protected file, read back from the\n"
     "                        disk, gives the picture again, remove the picture (its\n"
     "                        old blocks may stay on the disk; see the manual page).\n"
     "  --password-file FILE  read the password from FILE (\"-\": standard input) as\n"
     "                        UTF-8, a byte-order mark and one trailing newline\n"
     "                        removed. Without it the password is asked on the\n"
     "                        terminal; never from the command line.\n"
     "  --force               replace an existing output (never a device, FIFO or\n"
     "                        socket); with --each, existing outputs are skipped\n"
     "                        without it.\n"
     "  --help, --version     print this help or the version.\n"
     "  --                    ends the options: a name after it that begins with \"-\"\n"
     "                        is a file (or write ./-name.jpg); a file named \"-\"\n"
     "                        is ./- anywhere.\n"
     "\n"
     "Exit status: 0 done; 1 wrong password; 2 usage error; 3 a file could not be\n"
     "read or written; 4 the file is damaged or not a protected file; 130\n"
     "interrupted. With --each, the highest status of the files (a skipped one\n"
     "counts 0). See rozorav-cli(1).\n",
     "用法：rozorav-cli protect 输入文件 输出文件 [选项...]\n"
     "      rozorav-cli restore 输入文件 输出文件 [选项...]\n"
     "      rozorav-cli protect|restore --each 文件|文件夹... [选项...]\n"
     "      rozorav-cli --help | --version\n"
     "\n"
     "  protect  写出输出文件：用密码加密的输入文件（Argon2id 与 ChaCha20-Poly1305），\n"
     "           文件名保存在其中。输入文件为“-”时边读边处理标准输入。\n"
     "  restore  写出输出文件：受保护文件（两种格式皆可）中的文件；只有整个文件完好时\n"
     "           才会写出。输出文件为“-”时边读边写到标准输出：若文件已损坏或被截断，\n"
     "           以状态 4 结束，但已写出的字节无法收回。\n"
     "\n"
     "选项：\n"
     "  --legacy              以旧格式保护：图片两半交换顺序，中间是明文密码\n"
     "                        （不是加密，仅供旧版 Rozorav 使用）。\n"
     "  --each                把每个文件保护为“文件.rzv”，或把每个文件还原到它旁边，\n"
     "                        使用其中保存的文件名；所有文件使用同一个密码。\n"
     "                        给出文件夹时按名称顺序处理其中的普通文件（protect：\n"
     "                        除 *.rzv 以外的文件；restore：*.rzv 文件）。\n"
     "  --recursive           与 --each 一起使用：也处理文件夹的各级子文件夹中的文件；\n"
     "                        不跟随指向文件夹的符号链接。\n"
     "  --remove-original     protect：从磁盘读回受保护的文件并确认能还原出原图片后，\n"
     "                        删除原图片（其旧数据块可能仍留在磁盘上，见手册页）。\n"
     "  --password-file 文件  从文件按 UTF-8 读取密码（“-”表示标准输入），去掉开头的\n"
     "                        字节顺序标记和末尾的一个换行。不给出时在终端上询问密码；\n"
     "                        密码从不取自命令行。\n"
     "  --force               替换已存在的输出文件（绝不替换设备、FIFO 或套接字）；\n"
     "                        使用 --each 而不给出它时，跳过已存在的输出文件。\n"
     "  --help, --version     显示本帮助或版本。\n"
     "  --                    结束选项：其后以“-”开头的名称也是文件（或写作\n"
     "                        ./-name.jpg）；名为“-”的文件在任何位置都写作 ./-。\n"
     "\n"
     "退出状态：0 完成；1 密码错误；2 用法错误；3 文件无法读取或写入；\n"
     "4 文件已损坏或不是受保护的文件；130 被中断。使用 --each 时取各文件中\n"
     "最大的状态（跳过的文件记为 0）。\n"
     "详见 rozorav-cli(1)。\n"},
#endif
    {Text::version, "rozorav-cli {}\n", "rozorav-cli {}\n"},
    {Text::unknownOption,
     "unknown option \"{}\" (see --help); for a file of that name, put \"--\" before it "
     "or write \"./{}\"",
     "未知选项“{}”（见 --help）；如果这是文件名，请在它前面加上“--”，或写作“./{}”"},
    {Text::missingValue, "option \"{}\" needs a file name", "选项“{}”需要一个文件名"},
    {Text::passwordOnCommandLine,
     "the password is never taken from the command line, where other users can see it; "
     "use --password-file FILE or type it when asked",
     "密码从不取自命令行（其他用户能看到它）；请使用 --password-file 文件，或在询问时输入"},
    {Text::noCommand, "no command given: protect or restore (see --help)",
     "缺少命令：protect 或 restore（见 --help）"},
    {Text::unknownCommand, "unknown command \"{}\": protect or restore (see --help)",
     "未知命令“{}”：应为 protect 或 restore（见 --help）"},
    {Text::wrongOperandCount, "\"{}\" needs exactly two file names, INPUT and OUTPUT (see --help)",
     "“{}”需要恰好两个文件名：输入文件和输出文件（见 --help）"},
    {Text::outputExists, "\"{}\" already exists; nothing was written (use --force to replace it)",
     "“{}”已存在，未写入任何内容（使用 --force 替换它）"},
    {Text::sameFile, "\"{}\" and \"{}\" are the same file; nothing was written",
     "“{}”和“{}”是同一个文件，未写入任何内容"},
    {Text::noTerminal, "no terminal to ask the password on; use --password-file FILE",
     "没有可以询问密码的终端；请使用 --password-file 文件"},
    {Text::noPasswordTyped, "no password was typed; nothing was written",
     "没有输入密码，未写入任何内容"},
    {Text::passwordsDiffer, "the two passwords differ; nothing was written",
     "两次输入的密码不一致，未写入任何内容"},
    {Text::emptyPassword, "the password is empty; nothing was written", "密码为空，未写入任何内容"},
    {Text::passwordNotGbk,
     "the password holds a character that GBK cannot encode, and the legacy format keeps it "
     "in GBK; nothing was written",
     "密码中有 GBK 无法表示的字符，而旧格式以 GBK 保存密码，未写入任何内容"},
    {Text::passwordFileTooLarge, "the password file \"{}\" is too large to be a password",
     "密码文件“{}”太大，不可能是密码"},
    {Text::passwordDoesNotFit,
     "the password does not fit \"{}\" (a wrong password, or not a protected file); nothing "
     "was written",
     "密码错误：与“{}”不符（密码不对，或不是受保护的文件），未写入任何内容"},
    {Text::neverRestorable,
     "a file protected with this password could never be restored: the picture \"{}\" holds "
     "the separator's bytes; choose another password; nothing was written",
     "用这个密码保护后的文件将无法还原（图片“{}”中含有与分隔标记相同的内容），请换一个密码。"
     "未写入任何内容"},
    {Text::passwordHoldsMarker,
     "the password must not hold \"@#$---@#$\", which marks the password in the protected "
     "file; choose another password; nothing was written",
     "密码中不能含有 @#$---@#$，请换一个密码。未写入任何内容"},
    {Text::cannotRead, "cannot read \"{}\": {}", "无法读取“{}”：{}"},
    {Text::cannotWrite, "cannot write \"{}\": {}; no file was changed",
     "无法写入“{}”：{}；没有改动任何文件"},
    {Text::promptPassword, "Password: ", "密码："},
    {Text::promptRepeat, "Repeat the password: ", "再次输入密码："},
    {Text::causeIsFolder, "it is a folder", "它是一个文件夹"},
    {Text::causeChanged, "the file changed while it was being read", "文件在读取过程中被改动"},
    {Text::outputNotRegular,
     "\"{}\" exists and is not a regular file (a device, a FIFO or a socket); it is never "
     "replaced, not even with --force; nothing was written",
     "“{}”已存在且不是普通文件（设备、FIFO 或套接字），即使使用 --force 也不会替换它，"
     "未写入任何内容"},
    {Text::waitingForInput,
     "waiting for input: \"{}\" is a FIFO and opens once something writes to it",
     "正在等待输入：“{}”是一个 FIFO，有程序向它写入时才会打开"},
    {Text::inputTooLarge,
     "cannot read \"{}\": it does not tell its size (a pipe, a device or a system file) and "
     "holds more than {} MiB, the most that is read into memory; nothing was written",
     "无法读取“{}”：它不给出自己的大小（管道、设备或系统文件），且内容超过可读入内存的上限 "
     "{} MiB，未写入任何内容"},
    {Text::passwordControlCharacter,
     "the password file \"{}\" holds a control character (a carriage return, a tab, a second "
     "line...) besides its one trailing newline; nothing was written",
     "密码文件“{}”中除末尾的一个换行外还含有控制字符（回车、制表符、第二行……），"
     "未写入任何内容"},
    {Text::passwordFileNotUtf8,
     "the password file \"{}\" is not UTF-8 text (saved as GBK or ANSI, say); a password "
     "file is read as UTF-8 whatever the locale: save it as UTF-8; nothing was written",
     "密码文件“{}”不是 UTF-8 文本（例如以 GBK 或 ANSI 保存）；密码文件总是按 UTF-8 读取，"
     "请以 UTF-8 保存它。未写入任何内容"},
    {Text::folderNotFlushed,
     "\"{}\" was written, but its folder could not be flushed to the disk: {}",
     "“{}”已写入，但无法把它所在的文件夹同步到磁盘：{}"},
    {Text::eachNeedsFiles, "\"{} --each\" needs at least one file name (see --help)",
     "“{} --each”至少需要一个文件名（见 --help）"},
    {Text::legacyOnlyForProtect,
     "--legacy is for protect only; restore reads both formats by itself (see --help)",
     "--legacy 只用于 protect；restore 会自行识别两种格式（见 --help）"},
    {Text::passwordNotText,
     "the password is not valid text in this locale's encoding; nothing was written",
     "密码不是当前区域设置编码下的有效文本，未写入任何内容"},
    {Text::argumentNotText, "an argument is not valid text; nothing was written",
     "有参数不是有效的文本，未写入任何内容"},
    {Text::wrongPassword, "wrong password for \"{}\"; nothing was written",
     "密码错误：无法打开“{}”，未写入任何内容"},
    {Text::damaged,
     "\"{}\" is damaged (changed, cut or extended after it was written); nothing was written",
     "“{}”已损坏（写出后被改动、截断或加长），未写入任何内容"},
    {Text::notProtected, "\"{}\" is not a protected file; nothing was written",
     "“{}”不是受保护的文件，未写入任何内容"},
    {Text::unsupportedVersion,
     "\"{}\" was written by a newer version of Rozorav that this one cannot read; nothing was "
     "written",
     "“{}”由更新版本的 Rozorav 写出，本版本无法读取，未写入任何内容"},
    {Text::kdfOverCap,
     "\"{}\" asks for key derivation costs over this tool's cap (10 passes, 1 GiB of "
     "memory); nothing was written",
     "“{}”要求的密钥派生开销超过本工具的上限（10 遍、1 GiB 内存），未写入任何内容"},
    {Text::kdfBelowMinimum,
     "\"{}\" asks for key derivation costs below the minimum (1 pass, 8 KiB of memory), "
     "which no Rozorav writes: the file was made or changed by something else; nothing was "
     "written",
     "“{}”要求的密钥派生开销低于下限（1 遍、8 KiB 内存），Rozorav 从不写出这样的文件："
     "它由其他程序生成或被改动过，未写入任何内容"},
    {Text::outOfMemory,
     "not enough memory for \"{}\" (deriving the key takes 256 MiB); nothing "
     "was written",
     "内存不足，无法处理“{}”（派生密钥需要 256 MiB），未写入任何内容"},
    {Text::cryptoUnavailable, "the cryptography library cannot be used on this system",
     "无法在本系统上使用加密库"},
    {Text::skipped, "{}: \"{}\" already exists; skipped (use --force to replace it)",
     "{}：“{}”已存在，已跳过（使用 --force 替换它）"},
    {Text::protectedSummary, "{} protected, {} skipped, {} failed",
     "已保护 {} 个，跳过 {} 个，失败 {} 个"},
    {Text::restoredSummary, "{} restored, {} skipped, {} failed",
     "已还原 {} 个，跳过 {} 个，失败 {} 个"},
    {Text::restoredTo, "\"{}\" restored to \"{}\"", "“{}”已还原为“{}”"},
    {Text::derivingKey, "deriving the key…", "正在派生密钥…"},
    {Text::progressFile, "{}: {}", "{}：{}"},
    {Text::progressOf, "{} of {} MiB", "{} / {} MiB"},
    {Text::progressDone, "{} MiB", "{} MiB"},
    {Text::progressLeft, "{} left", "剩余 {}"},
    {Text::progressSeparator, ", ", "，"},
    {Text::standardInput, "standard input", "标准输入"},
    {Text::standardOutput, "standard output", "标准输出"},
    {Text::dashNotHere,
     "\"-\" stands for standard input only as the INPUT of protect, and for standard "
     "output only as the OUTPUT of restore; a file named \"-\" is \"./-\"",
     "“-”只在 protect 的输入文件处表示标准输入、在 restore 的输出文件处表示标准输出；"
     "名为“-”的文件请写作“./-”"},
    {Text::dashWithEach,
     "\"-\" (standard input or output) cannot be used with --each, which writes each "
     "output beside its input; a file named \"-\" is \"./-\"",
     "“-”（标准输入或标准输出）不能与 --each 一起使用，--each 把每个输出写在其输入旁边；"
     "名为“-”的文件请写作“./-”"},
    {Text::dashTwice,
     "standard input cannot give both the password and the file; use --password-file FILE "
     "or type the password when asked",
     "标准输入不能同时提供密码和文件；请使用 --password-file 文件，或在询问时输入密码"},
    {Text::legacyNeedsFile,
     "the legacy format needs the whole picture before it writes: protect a file, not "
     "standard input",
     "旧格式需要先读到整个图片才能写出：请保护一个文件，而不是标准输入"},
    {Text::binaryToTerminal,
     "standard output is a terminal; send the restored file to a file or a pipe "
     "(restore INPUT - > FILE)",
     "标准输出是终端；请把还原的文件写到文件或管道（restore 输入文件 - > 文件）"},
    {Text::damagedWhileStreaming,
     "\"{}\" is damaged (changed, cut or extended after it was written); the {} bytes "
     "already written to standard output are incomplete",
     "“{}”已损坏（写出后被改动、截断或加长），已写到标准输出的 {} 个字节不完整"},
    {Text::partlyStreamed, "{}; the {} bytes already written to standard output are incomplete",
     "{}；已写到标准输出的 {} 个字节不完整"},
    {Text::recursiveOnlyWithEach, "--recursive is for --each with a folder (see --help)",
     "--recursive 只与 --each 和文件夹一起使用（见 --help）"},
    {Text::noFileToProtect, "\"{}\" holds no file to protect (*.rzv files are left out)",
     "“{}”中没有要保护的文件（*.rzv 文件不计在内）"},
    {Text::noFileToRestore, "\"{}\" holds no protected file (*.rzv) to restore",
     "“{}”中没有要还原的受保护文件（*.rzv）"},
    {Text::noMatch, "\"{}\" matches no file; nothing was written",
     "没有与“{}”匹配的文件，未写入任何内容"},
    {Text::wildcardOnlyWithEach, "\"{}\": * and ? match files only with --each (see --help)",
     "“{}”：只有使用 --each 时 * 和 ? 才匹配文件（见 --help）"},
    {Text::notVerified,
     "\"{}\" read back does not give \"{}\" again; the original was kept",
     "“{}”读回后还原出的内容与“{}”不一致，已保留原图片"},
    {Text::cannotRemove, "cannot remove \"{}\": {}", "无法删除“{}”：{}"},
    {Text::removeOriginalOnlyForFiles,
     "--remove-original is for protect, with picture files (not standard input or output)",
     "--remove-original 只用于 protect，且只用于图片文件（不用于标准输入或标准输出）"},
    {Text::originalsRemoved, "; {} originals removed after verification",
     "；校验后删除原图片 {} 个"},
};

// Pairs an errno value with its Chinese reason. No English reason is stored because cause takes it
// from std::strerror.
struct Cause {
    // Compared with the caller's value as is. The Windows file readers map system errors to errno
    // values before passing them to cause.
    int errorNumber;
    // Converted by toTerminal on every call, like the message patterns.
    const char *chinese;
};

// Chinese wording of the causes a user is likely to meet; glibc's own
// translations are often not installed.
constexpr Cause kCauses[] = {
    {ENOENT, "文件或文件夹不存在"},
    {EACCES, "没有权限"},
    {EPERM, "操作不允许"},
    {EISDIR, "它是一个文件夹"},
    {ENOTDIR, "路径中的某一项不是文件夹"},
    {ENOSPC, "磁盘空间不足"},
#ifdef EDQUOT // no disk quotas on Windows
    {EDQUOT, "超出磁盘配额"},
#endif
    {EROFS, "文件系统是只读的"},
    {EIO, "输入/输出错误"},
    {ENAMETOOLONG, "文件名太长"},
    {ELOOP, "符号链接层数过多"},
    {EFBIG, "文件太大"},
    {EMFILE, "打开的文件太多"},
    {ENOMEM, "内存不足"},
};

// Our own texts are UTF-8; the terminal may expect another encoding (GBK under
// zh_CN.GBK). When the locale cannot hold the text, UTF-8 is the best guess.
std::string toTerminal(std::string_view utf8) {
    // gbk::convert returns an empty optional when it cannot convert, which sends the text on
    // unchanged below.
    if (auto converted = gbk::convert(utf8, "UTF-8", textEncoding()))
        return *converted;
    return std::string(utf8);
}

} // namespace

// Builds one message: finds the pattern for what in the chosen language, then copies it with each
// {} replaced by the next argument. Example: cannotRead is "cannot read \"{}\": {}". With
// {"a.jpg", "it is a folder"}, the converted pieces `cannot read "` and `": ` surround the
// arguments, giving: cannot read "a.jpg": it is a folder. Arguments are appended as given, without
// conversion, which is why cause converts its own text.
std::string message(Language language, Text what, std::initializer_list<std::string_view> args) {
    // Stays empty when no row matches, and the loop below then returns an empty string.
    std::string_view pattern;
    // No break: if two rows share a Text, the later one wins. Otherwise row order does not matter.
    for (const Entry &e : kTexts)
        if (e.what == what)
            pattern = language == Language::chinese ? e.chinese : e.english;
    std::string out;
    // Arguments are consumed left to right, one per hole.
    auto arg = args.begin();
    // at marks the start of the literal text not yet copied. Each round copies up to the next hole
    // and fills it.
    for (size_t at = 0; at < pattern.size();) {
        // {} is two ASCII bytes, so a match never falls inside a multibyte UTF-8 character. Each
        // piece handed to the converter is therefore whole UTF-8 text.
        const size_t hole = pattern.find("{}", at);
        // With no hole left, npos as the count makes substr take the rest of the pattern.
        // Otherwise hole - at bytes end just before the hole.
        out += toTerminal(pattern.substr(at, hole == std::string_view::npos ? hole : hole - at));
        if (hole == std::string_view::npos)
            break;
        // Too few arguments leave the later holes empty, and too many leave the extra ones unused,
        // as happens with usage, which has no holes.
        if (arg != args.end())
            out += *arg++;
        // Skips the two bytes of {}. When the hole ends the pattern, at reaches pattern.size() and
        // the loop stops without appending an empty piece.
        at = hole + 2;
    }
    return out;
}

// Gives the reason for an errno value in the chosen language, ready to be passed to message as an
// argument.
std::string cause(Language language, int errorNumber) {
    // Only Chinese is looked up in kCauses. An errno not listed there, including EDQUOT where the
    // platform does not define it, falls through to the C library's text.
    if (language == Language::chinese)
        for (const Cause &c : kCauses)
            if (c.errorNumber == errorNumber)
                return toTerminal(c.chinese);
    // Returned as the C library gives it, without toTerminal conversion. This is also the path for
    // every errno value when the language is English.
    return std::strerror(errorNumber);
}

} // namespace rozorav::jobs
