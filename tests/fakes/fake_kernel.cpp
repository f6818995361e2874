#include "fake_kernel.h"

#include "kernel_calls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace fake {

Kernel *Kernel::current = nullptr;

namespace {

std::string textArg(const kc_value &v) {
    return v.tag == KC_TEXT && v.as.text ? v.as.text : "";
}

int32_t readProperty(uint32_t, uint32_t unit, int32_t property, kc_value *out) {
    Kernel &k = *Kernel::current;
    *out = kc_value{};
    auto t = k.texts.find({unit, property});
    if (t != k.texts.end() || property == KC_PROP_TEXT || property == KC_PROP_FILE_NAME) {
        if (property == KC_PROP_TEXT && k.unreadableText.count(unit))
            return KC_FAILED;
        std::string s = t != k.texts.end() ? t->second : "";
        auto *block = static_cast<char *>(k.allocate(s.size() + 1));
        std::memcpy(block, s.c_str(), s.size() + 1);
        out->tag = KC_TEXT;
        out->as.text = block;
        return KC_OK;
    }
    out->tag = KC_INTEGER;
    out->as.integer = k.integer(unit, property);
    return KC_OK;
}

int32_t writeProperty(uint32_t, uint32_t unit, int32_t property, const kc_value *value) {
    Kernel &k = *Kernel::current;
    if (value->tag == KC_TEXT || value->tag == KC_ABSENT) {
        k.texts[{unit, property}] = textArg(*value);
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
    do
        folder = fs::temp_directory_path() / ("rozorav-fake-kernel-" + std::to_string(random()));
    while (!fs::create_directory(folder));
    folder_ = folder.string();
    previous_ = fs::current_path().string();
    fs::current_path(folder_);
    saved_ = rozorav::services;
    kc_services &s = rozorav::services;
    s = kc_services{};
    s.version = KC_ABI_VERSION;
    s.size = sizeof(kc_services);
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
    s.run_job = [](kc_job job, void *context) {
        ++current->jobs;
        job(
            context, [](void *, uint64_t, uint64_t) {}, nullptr);
        return KC_OK;
    };
}

Kernel::~Kernel() {
    for (auto &[block, kind] : blocks_)
        std::free(const_cast<void *>(block));
    rozorav::services = saved_;
    current = nullptr;
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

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
    void *b = std::calloc(1, size ? size : 1);
    blocks_[b] = kind;
    return b;
}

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

int32_t Kernel::command(int32_t cmd, const kc_value *args, uint32_t count, kc_value *result) {
    auto arg = [&](uint32_t i) { return i < count ? args[i] : kc_value{}; };
    auto bytes = [&](uint32_t i) {
        return arg(i).tag == KC_BUFFER ? bytesOf(arg(i).as.buffer) : std::string();
    };
    auto integerResult = [&](int64_t v) {
        *result = kc_value{};
        result->tag = KC_INTEGER;
        result->as.integer = v;
    };
    *result = kc_value{};
    switch (cmd) {
    case KC_CMD_READ_FILE: {
        std::string path = textArg(arg(0));
        const std::string content = file(path);
        if (unreadable.count(path) || content == "<none>") {
            *result = textResult("cannot read");
            return KC_FAILED;
        }
        *result = bufferResult(content);
        return KC_OK;
    }
    case KC_CMD_WRITE_FILE: {
        std::string path = textArg(arg(0));
        if (unwritable.count(path)) {
            *result = textResult("cannot write");
            return KC_FAILED;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes(1);
        if (!out.flush()) {
            *result = textResult("cannot write");
            return KC_FAILED;
        }
        ++writes;
        integerResult(1);
        return KC_OK;
    }
    case KC_CMD_BUFFER_LENGTH:
        integerResult(static_cast<int64_t>(bytes(0).size()));
        return KC_OK;
    case KC_CMD_LEFT_PART:
    case KC_CMD_RIGHT_PART: {
        std::string b = bytes(0);
        auto n = static_cast<size_t>(
            std::clamp<int64_t>(arg(1).as.integer, 0, static_cast<int64_t>(b.size())));
        *result = bufferResult(cmd == KC_CMD_LEFT_PART ? b.substr(0, n) : b.substr(b.size() - n));
        return KC_OK;
    }
    case KC_CMD_TEXT_TO_BUFFER:
        *result = bufferResult(textArg(arg(0)));
        return KC_OK;
    case KC_CMD_SPLIT_BUFFER: {
        // Plain search, every start position counted.
        std::string b = bytes(0), sep = bytes(1);
        std::vector<std::string> pieces;
        size_t start = 0;
        if (!sep.empty()) {
            for (size_t at = b.find(sep); at != std::string::npos; at = b.find(sep, at + 1)) {
                pieces.push_back(at > start ? b.substr(start, at - start) : "");
                start = std::max(start, at + sep.size());
            }
        }
        pieces.push_back(start < b.size() ? b.substr(start) : "");
        *result = listResult(pieces);
        return KC_OK;
    }
    case KC_CMD_DROPPED_FILES:
        *result = listResult(dropped);
        return KC_OK;
    case KC_CMD_MESSAGE_BOX:
        messages.push_back(textArg(arg(0)));
        if (arg(1).tag == KC_INTEGER && arg(1).as.integer == KC_BOX_OFFER_OPEN)
            offeredToOpen.push_back(textArg(arg(2)));
        integerResult(1);
        return KC_OK;
    case KC_CMD_COLOUR:
        integerResult((arg(0).as.integer & 0xFF) | ((arg(1).as.integer & 0xFF) << 8) |
                      ((arg(2).as.integer & 0xFF) << 16));
        return KC_OK;
    case KC_CMD_SHOW_DIALOG: {
        uint32_t dialog = arg(0).as.control;
        dialogModesShown.push_back(integer(dialog, KC_PROP_DIALOG_MODE));
        dialogsShown.push_back(
            {integer(dialog, KC_PROP_DIALOG_MODE), text(dialog, KC_PROP_FILE_TYPES),
             text(dialog, KC_PROP_PROPOSED_NAME), integer(dialog, KC_PROP_FILE_TYPE_INDEX)});
        if (dialogAnswers.empty()) {
            integerResult(0);
            return KC_OK;
        }
        DialogAnswer a = dialogAnswers.front();
        dialogAnswers.pop_front();
        if (a.confirm) {
            texts[{dialog, KC_PROP_FILE_NAME}] = a.fileName;
            integers[{dialog, KC_PROP_FILE_TYPE_INDEX}] = a.typeIndex;
            rememberedTypeIndex[text(dialog, KC_PROP_FILE_TYPES)] = a.typeIndex;
        }
        integerResult(a.confirm ? 1 : 0);
        return KC_OK;
    }
    case KC_CMD_CLOSE_WINDOW:
        calls.push_back("close_window");
        integerResult(1);
        return KC_OK;
    case KC_CMD_SEED_RANDOM:
        seededWithoutValue = arg(0).tag == KC_ABSENT;
        integerResult(1);
        return KC_OK;
    case KC_CMD_RANDOM_INTEGER: {
        randomBounds.push_back({arg(0).as.integer, arg(1).as.integer});
        int64_t v = arg(0).as.integer;
        if (!randomAnswers.empty()) {
            v = randomAnswers.front();
            randomAnswers.pop_front();
        }
        integerResult(v);
        return KC_OK;
    }
    default:
        return KC_BAD_CALL;
    }
}

} // namespace fake
