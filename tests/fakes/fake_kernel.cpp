/*
 * Implements the fake kernel. The constructor makes a fresh temporary folder, makes it the working
 * directory, and replaces rozorav::services with entry points that reach this object through
 * Kernel::current; the destructor puts both back. Property reads and writes are first checked by
 * kcore::propertyCallFits and then served from the integers and texts maps. Commands go through
 * kcore::runCommand with the fake's table of bodies. Every block handed to the program comes from
 * allocate and is recorded in blocks_, so release can count double releases and the destructor
 * frees whatever is left. Only one Kernel works at a time, because current is a single static
 * pointer.
 */
#include "fake_kernel.h"

#include "kernel/core/command_table.h"
#include "kernel_calls.h"
#include "units.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace fake {

// Set by the constructor and cleared by the destructor. The service entry points are capture-less
// lambdas, so they can only reach the live fake through this pointer.
Kernel *Kernel::current = nullptr;

namespace {

// A non-text value or a null text reads as "".
std::string textArg(const kc_value &v) {
    return v.tag == KC_TEXT && v.as.text ? v.as.text : "";
}

// Reads and writes are checked by the kernel's own rules; the values live in
// the kernel's maps, by the kind the property list gives them.
int32_t readProperty(uint32_t window, uint32_t unit, int32_t property, kc_value *out) {
    Kernel &k = *Kernel::current;
    // With a null out, propertyCallFits is not asked and the read is refused. A read passes a null
    // value to the rule check.
    const auto rule = out ? kcore::propertyCallFits(window, property, nullptr) : std::nullopt;
    if (!rule)
        return KC_BAD_CALL;
    *out = kc_value{};
    if (rule->text) {
        // Only the text property of the units in unreadableText fails; their other properties
        // still read.
        if (property == KC_PROP_TEXT && k.unreadableText.count(unit))
            return KC_FAILED;
        *out = k.textResult(k.text(unit, property));
        return KC_OK;
    }
    out->tag = KC_INTEGER;
    out->as.integer = k.integer(unit, property);
    return KC_OK;
}

int32_t writeProperty(uint32_t window, uint32_t unit, int32_t property, const kc_value *value) {
    Kernel &k = *Kernel::current;
    const auto rule = value ? kcore::propertyCallFits(window, property, value) : std::nullopt;
    if (!rule)
        return KC_BAD_CALL;
    if (rule->text) {
        k.texts[{unit, property}] = textArg(*value);
        // Writing a dialog's offered types also sets its type index to the one last chosen for
        // that exact text (see showDialog). Types never answered get 0, because operator[] inserts
        // a zero entry.
        if (property == KC_PROP_FILE_TYPES)
            k.integers[{unit, KC_PROP_FILE_TYPE_INDEX}] = k.rememberedTypeIndex[textArg(*value)];
    } else
        k.integers[{unit, property}] = value->as.integer;
    return KC_OK;
}

} // namespace

Kernel::Kernel() {
    current = this;
    namespace fs = std::filesystem;
    // A fresh name on every system (mkdtemp is POSIX only).
    std::random_device random;
    fs::path folder;
    // Draws names until create_directory reports that it made a new folder. An existing name
    // returns false, so another number is drawn.
    do
        folder = fs::temp_directory_path() / ("rozorav-fake-kernel-" + std::to_string(random()));
    while (!fs::create_directory(folder));
    folder_ = folder.string();
    // The old working directory is saved before changing it, so the destructor can return there
    // before removing the folder.
    previous_ = fs::current_path().string();
    fs::current_path(folder_);
    // The program's services are saved, then zeroed, so any service not set below is null.
    saved_ = rozorav::services;
    kc_services &s = rozorav::services;
    s = kc_services{};
    s.version = KC_ABI_VERSION;
    s.size = sizeof(kc_services);
    // A runtime error from the program ends the test process at once.
    s.runtime_error = [](int32_t) { std::abort(); };
    s.command = [](int32_t c, const kc_value *a, uint32_t n, kc_value *r) {
        return current->command(c, a, n, r);
    };
    s.read_property = &readProperty;
    s.write_property = &writeProperty;
    s.allocate = [](uint64_t size) { return current->allocate(size); };
    s.release = [](const void *b) { current->release(b); };
    s.exit = [](int32_t) { current->calls.push_back("exit"); };
    s.message_loop = [](int32_t) {
        current->calls.push_back("message_loop");
        return 0;
    };
    s.show_startup_window = [] {
        current->calls.push_back("show_startup_window");
        return 0;
    };
    s.register_shutdown = [](kc_routine r) {
        current->calls.push_back("register_shutdown");
        current->shutdown = r;
    };
    // Runs each job synchronously on the calling thread, counting it in jobs, with a progress
    // callback that does nothing and a null context for that callback.
    s.run_job = [](kc_job job, void *context) {
        ++current->jobs;
        job(
            context, [](void *, uint64_t, uint64_t) {}, nullptr);
        return KC_OK;
    };
}

// Blocks still alive are freed here without touching doubleReleases. The tests read liveBlocks
// before this runs.
Kernel::~Kernel() {
    for (auto &[block, kind] : blocks_)
        std::free(const_cast<void *>(block));
    rozorav::services = saved_;
    current = nullptr;
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    // Removal errors are ignored, so a leftover folder does not throw from the destructor.
    std::filesystem::remove_all(folder_, ignored);
}

// Paths are relative to the private folder, because it is the working directory.
void Kernel::putFile(const std::string &path, const std::string &bytes) {
    const std::filesystem::path at(path);
    if (at.has_parent_path())
        std::filesystem::create_directories(at.parent_path());
    std::ofstream(at, std::ios::binary) << bytes;
}

std::string Kernel::file(const std::string &path) const {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<none>";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int64_t Kernel::integer(uint32_t unit, int32_t property) const {
    auto i = integers.find({unit, property});
    return i == integers.end() ? 0 : i->second;
}

std::string Kernel::text(uint32_t unit, int32_t property) const {
    auto t = texts.find({unit, property});
    return t == texts.end() ? "" : t->second;
}

void *Kernel::allocate(uint64_t size, int kind) {
    // A zero size still gets one zeroed byte, so every allocation is a distinct non-null key in
    // the ledger.
    void *b = std::calloc(1, size ? size : 1);
    blocks_[b] = kind;
    return b;
}

// A null block is ignored. A pointer not in the ledger (already released, or never handed out) is
// counted in doubleReleases and not freed. A list (kind 1) releases each item buffer before
// itself.
void Kernel::release(const void *block) {
    if (!block)
        return;
    auto it = blocks_.find(block);
    if (it == blocks_.end()) {
        ++doubleReleases;
        return;
    }
    if (it->second == 1) {
        auto *list = static_cast<const kc_buffer_list *>(block);
        for (uint64_t i = 0; i < list->count; ++i)
            release(list->items[i]);
    }
    blocks_.erase(block);
    std::free(const_cast<void *>(block));
}

const kc_buffer *Kernel::makeBuffer(const std::string &bytes) {
    // Header and bytes share one block, with data pointing just past the header. For example, 3
    // bytes take sizeof(kc_buffer) + 3 bytes, and releasing the header frees the bytes too.
    auto *block = static_cast<uint8_t *>(allocate(sizeof(kc_buffer) + bytes.size()));
    auto *b = reinterpret_cast<kc_buffer *>(block);
    b->size = bytes.size();
    b->data = block + sizeof(kc_buffer);
    std::memcpy(block + sizeof(kc_buffer), bytes.data(), bytes.size());
    return b;
}

std::string Kernel::bytesOf(const kc_buffer *b) {
    return b && b->size ? std::string(reinterpret_cast<const char *>(b->data), b->size) : "";
}

kc_value Kernel::textResult(const std::string &s) {
    // Copies the terminating NUL too, so the program gets a C string.
    auto *block = static_cast<char *>(allocate(s.size() + 1));
    std::memcpy(block, s.c_str(), s.size() + 1);
    kc_value v{};
    v.tag = KC_TEXT;
    v.as.text = block;
    return v;
}

kc_value Kernel::listResult(const std::vector<std::string> &items) {
    auto *list = static_cast<kc_buffer_list *>(
        allocate(sizeof(kc_buffer_list) + items.size() * sizeof(kc_buffer *), 1));
    list->count = items.size();
    list->items = reinterpret_cast<kc_buffer **>(list + 1);
    for (size_t i = 0; i < items.size(); ++i)
        list->items[i] = const_cast<kc_buffer *>(makeBuffer(items[i]));
    kc_value v{};
    v.tag = KC_LIST;
    v.as.list = list;
    return v;
}

kc_value Kernel::bufferResult(const std::string &s) {
    kc_value v{};
    v.tag = KC_BUFFER;
    v.as.buffer = makeBuffer(s);
    return v;
}

kc_value Kernel::integerResult(int64_t v) {
    kc_value r{};
    r.tag = KC_INTEGER;
    r.as.integer = v;
    return r;
}

namespace commands {

// A command of the list that the fake has no body for is refused
// (KC_BAD_CALL): these null bodies stand in until one is written below.
#define FAKE_NO_BODY(number, name, body, kinds, doing, contract)                                   \
    [[maybe_unused]] constexpr kcore::CommandBody body = nullptr;
// Expands to one null constant per command in the kernel's list.
KC_COMMAND_LIST(FAKE_NO_BODY)
#undef FAKE_NO_BODY

// The fake's bodies of the commands, run by the kernel's own table after its
// checks of every argument.
namespace bodies {
std::string bytes(const kcore::Args &args, uint32_t i) {
    return Kernel::bytesOf(args.buffer(i));
}

// Fails with the reason "cannot read" when the path is marked unreadable or no file exists;
// otherwise the whole file comes back as a buffer.
int32_t readFile(const kcore::Args &args, kc_value *result) {
    Kernel &k = *Kernel::current;
    const std::string path = args.text(0);
    const std::string content = k.file(path);
    if (k.unreadable.count(path) || content == "<none>") {
        *result = k.textResult("cannot read");
        return KC_FAILED;
    }
    *result = k.bufferResult(content);
    return KC_OK;
}

// The file is truncated first. writes counts only writes whose flush succeeded; a path in
// unwritable fails before any file is touched.
int32_t writeFile(const kcore::Args &args, kc_value *result) {
    Kernel &k = *Kernel::current;
    const std::string path = args.text(0);
    if (k.unwritable.count(path)) {
        *result = k.textResult("cannot write");
        return KC_FAILED;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes(args, 1);
    if (!out.flush()) {
        *result = k.textResult("cannot write");
        return KC_FAILED;
    }
    ++k.writes;
    *result = Kernel::integerResult(1);
    return KC_OK;
}

int32_t bufferLength(const kcore::Args &args, kc_value *result) {
    *result = Kernel::integerResult(static_cast<int64_t>(bytes(args, 0).size()));
    return KC_OK;
}

// Clamps the requested count to 0..size. For example, on "abc" a count of 10 gives 3 and a count
// of -1 gives 0.
size_t clampedCount(const kcore::Args &args, const std::string &b) {
    return static_cast<size_t>(
        std::clamp<int64_t>(args.integer(1), 0, static_cast<int64_t>(b.size())));
}

int32_t leftPart(const kcore::Args &args, kc_value *result) {
    const std::string b = bytes(args, 0);
    *result = Kernel::current->bufferResult(b.substr(0, clampedCount(args, b)));
    return KC_OK;
}

int32_t rightPart(const kcore::Args &args, kc_value *result) {
    const std::string b = bytes(args, 0);
    *result = Kernel::current->bufferResult(b.substr(b.size() - clampedCount(args, b)));
    return KC_OK;
}

int32_t textToBuffer(const kcore::Args &args, kc_value *result) {
    *result = Kernel::current->bufferResult(args.text(0));
    return KC_OK;
}

// Plain search, every start position counted.
int32_t splitBuffer(const kcore::Args &args, kc_value *result) {
    const std::string b = bytes(args, 0), sep = bytes(args, 1);
    std::vector<std::string> pieces;
    size_t start = 0;
    if (!sep.empty()) {
        // Each search resumes at at + 1, so overlapping matches each count, and max keeps start
        // from moving back. For example, "aaa" split by "aa" matches at 0 and 1 and gives ["", "",
        // ""]. An empty separator gives the whole buffer as one piece, and an empty buffer gives
        // [""].
        for (size_t at = b.find(sep); at != std::string::npos; at = b.find(sep, at + 1)) {
            pieces.push_back(at > start ? b.substr(start, at - start) : "");
            start = std::max(start, at + sep.size());
        }
    }
    pieces.push_back(start < b.size() ? b.substr(start) : "");
    *result = Kernel::current->listResult(pieces);
    return KC_OK;
}

int32_t droppedFiles(const kcore::Args &, kc_value *result) {
    *result = Kernel::current->listResult(Kernel::current->dropped);
    return KC_OK;
}

// Records every box's text. The optional second argument picks an offer, whose text is the third
// argument. whileChoiceShown runs before takeChoice is read, so a test can act while the box is
// open. The box returns 2 only when a choice was offered and taken, otherwise 1.
int32_t messageBox(const kcore::Args &args, kc_value *result) {
    Kernel &k = *Kernel::current;
    k.messages.push_back(args.text(0));
    bool chosen = false;
    if (args.optionalInteger(1) == KC_BOX_OFFER_OPEN)
        k.offeredToOpen.push_back(args.text(2));
    if (args.optionalInteger(1) == KC_BOX_OFFER_CHOICE) {
        k.choicesOffered.push_back(args.text(2));
        if (k.whileChoiceShown)
            k.whileChoiceShown();
        chosen = k.takeChoice;
    }
    *result = Kernel::integerResult(chosen ? 2 : 1);
    return KC_OK;
}

// Packs the three components as r | g << 8 | b << 16. For example, (1, 2, 3) gives 0x030201.
int32_t colour(const kcore::Args &args, kc_value *result) {
    *result =
        Kernel::integerResult(args.integer(0) | (args.integer(1) << 8) | (args.integer(2) << 16));
    return KC_OK;
}

int32_t showDialog(const kcore::Args &args, kc_value *result) {
    Kernel &k = *Kernel::current;
    const uint32_t dialog = args.control(0);
    // What the program set on the dialog is recorded before any answer is consumed, so cancelled
    // dialogs are recorded too.
    k.dialogModesShown.push_back(k.integer(dialog, KC_PROP_DIALOG_MODE));
    k.dialogsShown.push_back(
        {k.integer(dialog, KC_PROP_DIALOG_MODE), k.text(dialog, KC_PROP_FILE_TYPES),
         k.text(dialog, KC_PROP_PROPOSED_NAME), k.integer(dialog, KC_PROP_FILE_TYPE_INDEX)});
    // An empty answer queue means cancel: the dialog returns 0 and nothing is written.
    if (k.dialogAnswers.empty()) {
        *result = Kernel::integerResult(0);
        return KC_OK;
    }
    const DialogAnswer a = k.dialogAnswers.front();
    k.dialogAnswers.pop_front();
    if (a.confirm) {
        // A confirmed answer writes the file name and type index. It also remembers the index
        // under the offered-types text, which writeProperty restores the next time those types are
        // set. A queued cancel writes nothing.
        k.texts[{dialog, KC_PROP_FILE_NAME}] = a.fileName;
        k.integers[{dialog, KC_PROP_FILE_TYPE_INDEX}] = a.typeIndex;
        k.rememberedTypeIndex[k.text(dialog, KC_PROP_FILE_TYPES)] = a.typeIndex;
    }
    *result = Kernel::integerResult(a.confirm ? 1 : 0);
    return KC_OK;
}

int32_t closeWindow(const kcore::Args &, kc_value *result) {
    Kernel::current->calls.push_back("close_window");
    *result = Kernel::integerResult(1);
    return KC_OK;
}

int32_t seedRandom(const kcore::Args &args, kc_value *result) {
    Kernel::current->seededWithoutValue = !args.optionalInteger(0);
    *result = Kernel::integerResult(1);
    return KC_OK;
}

// Records the bounds of every call. The result is the next queued answer, or the low bound when
// the queue is empty.
int32_t randomInteger(const kcore::Args &args, kc_value *result) {
    Kernel &k = *Kernel::current;
    k.randomBounds.push_back({args.integer(0), args.integer(1)});
    int64_t v = args.integer(0);
    if (!k.randomAnswers.empty()) {
        v = k.randomAnswers.front();
        k.randomAnswers.pop_front();
    }
    *result = Kernel::integerResult(v);
    return KC_OK;
}

int32_t popupMenu(const kcore::Args &args, kc_value *result) {
    Kernel &k = *Kernel::current;
    std::vector<std::string> items;
    std::string lines = args.text(0);
    // Splits the text on '\n' into items. An empty text gives no items, and a trailing newline
    // gives an empty last item; for example, "a\n" gives ["a", ""].
    for (size_t start = 0, end; !lines.empty(); start = end + 1) {
        end = std::min(lines.find('\n', start), lines.size());
        items.push_back(lines.substr(start, end - start));
        if (end == lines.size())
            break;
    }
    k.menusShown.push_back(items);
    // With no queued answer the menu returns 0.
    int64_t chosen = 0;
    if (!k.menuAnswers.empty()) {
        chosen = k.menuAnswers.front();
        k.menuAnswers.pop_front();
    }
    *result = Kernel::integerResult(chosen);
    return KC_OK;
}

// Records the path even when the view is set to fail; the failure reason comes back as text.
int32_t viewFile(const kcore::Args &args, kc_value *result) {
    Kernel &k = *Kernel::current;
    k.viewed.push_back(args.text(0));
    if (k.viewFailure) {
        *result = k.textResult(*k.viewFailure);
        return KC_FAILED;
    }
    *result = Kernel::integerResult(1);
    return KC_OK;
}

#define FAKE_BODY(number, name, body, kinds, doing, contract) b.body = body;
// Inside namespace bodies, a body's name finds the function defined here. A command with no
// function here falls through to the enclosing null constant, so runCommand refuses it.
kcore::CommandBodies all() {
    kcore::CommandBodies b;
    KC_COMMAND_LIST(FAKE_BODY)
    return b;
}
#undef FAKE_BODY

} // namespace bodies
} // namespace commands

namespace {

// Tells runCommand which controls are common dialogs, read from the live fake's dialogs set.
bool isDialog(uint32_t control) {
    return Kernel::current->dialogs.count(control) != 0;
}

} // namespace

int32_t Kernel::command(int32_t cmd, const kc_value *args, uint32_t count, kc_value *result) {
    // The table is built once, on the first command, and then shared by every later Kernel.
    static const kcore::CommandBodies bodies = commands::bodies::all();
    return kcore::runCommand(bodies, &isDialog, cmd, args, count, result);
}

} // namespace fake
