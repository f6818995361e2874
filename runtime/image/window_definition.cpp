/*
 * Turns a list of window units into the bytes of the form section and parses such bytes back into
 * units. The writer checks every unit first (window unit first, known kind, only settings the kind
 * stores, sizes that fit 32 bits, a sound parent tree), then emits the header, the unit
 * identifiers and an offset table, patching offsets and lengths as each record is written. The
 * reader walks the same layout, bounding every count before use, and requires the records to tile
 * the area exactly and their child lists to match those derived from the parent fields. Each
 * kind's property block is written by one switch case and read back by a matching read*Block
 * function, so their byte widths must change together.
 */
#include "window_definition.h"

#include "byte_reader.h"
#include "byte_writer.h"
#include "colour.h"
#include "gif_header.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace rozorav::image {
namespace {

// Every property block starts with this many zero bytes.
constexpr uint32_t kBlockReserved = 20;
// Length and content of the pointer block of every record: the standard pointer.
constexpr uint32_t kPointerBlockLength = 4;

// The numbered settings whose roles are the kernel library's, as stored.
constexpr std::array<uint32_t, 16> kWindowSettings = {0, 0, 1, 1, 1, 0, 0, 1,
                                                      0, 0, 1, 1, 0, 0, 0, 0};
// Label settings; two of them are taken from the unit (see below).
constexpr std::array<uint32_t, 18> kLabelSettings = {0,
                                                     8,
                                                     0,
                                                     rgb(187, 232, 234),
                                                     rgb(255, 255, 255),
                                                     rgb(128, 128, 128),
                                                     rgb(255, 80, 128),
                                                     rgb(187, 232, 234),
                                                     1,
                                                     0,
                                                     rgb(128, 128, 128),
                                                     rgb(255, 255, 255),
                                                     rgb(128, 128, 128),
                                                     1,
                                                     1,
                                                     0,
                                                     0,
                                                     0};
// Indices of the two label settings that carry the unit's back and text colour; readLabelBlock
// takes the colours back from the same positions.
constexpr size_t kLabelBackSetting = 3;
constexpr size_t kLabelTextSetting = 6;

// Settings of a unit that a kind may store; any other must be unset.
enum Field : uint32_t {
    // Distinct bits, so a kind's stored set is an OR of them and fieldsSet's result can be masked
    // against it.
    kText = 1,
    kBackColour = 2,
    kTextColour = 4,
    kPicture = 8,
    kLitPicture = 16,
    kDisplayMode = 32,
};

// Pairs a type identifier with the Field bits its property block can hold; a unit with any other
// setting is refused because writing it would drop the value.
struct Kind {
    uint32_t type;
    uint32_t stored; // Field bits
};

// KC_TYPE_DIALOG stores no setting, so a dialog unit with any set colour, text, picture or mode
// fails with FieldNotStored.
constexpr Kind kKinds[] = {
    {KC_TYPE_WINDOW, kBackColour | kPicture},
    {KC_TYPE_LABEL, kBackColour | kTextColour | kText},
    {KC_TYPE_EDIT, kBackColour | kTextColour | kText},
    {KC_TYPE_DIALOG, 0},
    {KC_TYPE_TRANSPARENT_LABEL, kTextColour | kText},
    {KC_TYPE_BUTTON, kBackColour | kPicture | kLitPicture},
    {KC_TYPE_PICTURE, kBackColour | kPicture | kDisplayMode},
};

// Linear scan of kKinds; a type not listed yields nullptr, which both the writer and readRecord
// turn into UnknownKind.
const Kind *kindOf(uint32_t type) {
    for (const Kind &k : kKinds)
        if (k.type == type)
            return &k;
    return nullptr;
}

// A colour counts as set only when it differs from KC_COLOUR_DEFAULT, and text counts when the
// pointer is non-null even if it points to an empty string; for example, a label with text "" and
// default colours yields kText alone.
uint32_t fieldsSet(const kc_unit &u) {
    uint32_t set = 0;
    if (u.text)
        set |= kText;
    if (u.back_colour != KC_COLOUR_DEFAULT)
        set |= kBackColour;
    if (u.text_colour != KC_COLOUR_DEFAULT)
        set |= kTextColour;
    if (u.picture.size)
        set |= kPicture;
    if (u.lit_picture.size)
        set |= kLitPicture;
    if (u.display_mode)
        set |= kDisplayMode;
    return set;
}

// A null text is written as a zero-length counted text.
std::string_view textOf(const kc_unit &u) {
    return u.text ? std::string_view(u.text) : "";
}
std::span<const uint8_t> bytesOf(const kc_picture &p) {
    return p.size ? std::span<const uint8_t>(p.data, static_cast<size_t>(p.size))
                  : std::span<const uint8_t>();
}

// Checks the parent fields: 0 (the window) or another control of the list,
// never the window's own unit, and no unit its own ancestor.
Error checkFamily(std::span<const uint32_t> ids, std::span<const uint32_t> parents) {
    std::unordered_map<uint32_t, size_t> index;
    for (size_t i = 0; i < ids.size(); ++i)
        if (!index.emplace(ids[i], i).second)
            return Error::DuplicateUnit;
    if (parents[0] != 0)
        return Error::UnknownParent;
    std::vector<size_t> parentIndex(ids.size(), 0); // 0: the window
    for (size_t i = 1; i < ids.size(); ++i) {
        if (parents[i] == 0)
            continue;
        auto p = index.find(parents[i]);
        if (p == index.end() || p->second == 0 || p->second == i)
            return Error::UnknownParent;
        parentIndex[i] = p->second;
    }
    for (size_t i = 1; i < ids.size(); ++i) {
        size_t at = i;
        for (size_t steps = 0; parentIndex[at] != 0; ++steps) {
            if (steps == ids.size())
                return Error::ParentCycle;
            at = parentIndex[at];
        }
    }
    return Error::None;
}

// Children of `id` in unit-list order. The window's own unit has none: the
// controls directly in the window name parent 0.
std::vector<uint32_t> childrenOf(uint32_t id, std::span<const uint32_t> ids,
                                 std::span<const uint32_t> parents) {
    std::vector<uint32_t> children;
    for (size_t i = 1; i < ids.size(); ++i)
        if (parents[i] == id)
            children.push_back(ids[i]);
    return children;
}

// A 32-bit length, then the bytes with no terminator; writeWindowDefinition has already refused
// sizes above the 32-bit range.
void writeCounted(ByteWriter &w, std::span<const uint8_t> bytes) {
    w.u32(static_cast<uint32_t>(bytes.size()));
    w.bytes(bytes);
}
void writeCounted(ByteWriter &w, std::string_view text) {
    w.u32(static_cast<uint32_t>(text.size()));
    w.text(text);
}

// The 20 reserved bytes, then a layout fixed per kind; a dialog's block is the reserved bytes
// alone, which readPropertyBlock's end check requires exactly.
void writePropertyBlock(ByteWriter &w, const kc_unit &u) {
    w.zeros(kBlockReserved);
    switch (u.type) {
    // Three leading values that readWindowBlock skips as 12 bytes, then the colour, the 16 fixed
    // settings, the picture and 16 zero bytes.
    case KC_TYPE_WINDOW:
        w.u32(6);
        w.u32(0);
        w.u32(1);
        w.u32(u.back_colour);
        for (uint32_t v : kWindowSettings)
            w.u32(v);
        writeCounted(w, bytesOf(u.picture));
        w.zeros(16);
        break;
    // One leading value (skipped as 4 bytes on reading), then the 18 label settings with the two
    // colour slots replaced.
    case KC_TYPE_LABEL: {
        w.u32(2);
        auto settings = kLabelSettings;
        settings[kLabelBackSetting] = u.back_colour;
        settings[kLabelTextSetting] = u.text_colour;
        for (uint32_t v : settings)
            w.u32(v);
        writeCounted(w, textOf(u));
        w.zeros(8);
        break;
    }
    // Text colour comes before back colour here. The bytes after the back colour add up to
    // 4+12+4+4+1+1+12+4+12 = 54, the count readEditBlock skips.
    case KC_TYPE_EDIT:
        w.u32(2);
        w.u32(0);
        w.u32(u.text_colour);
        w.u32(u.back_colour);
        w.u32(1);
        w.zeros(12);
        w.u32(1);
        w.u32(0);
        w.text("*");
        w.zeros(1);
        w.zeros(12);
        w.u32(100);
        w.zeros(12);
        writeCounted(w, textOf(u));
        w.zeros(8);
        break;
    case KC_TYPE_DIALOG:
        break;
    // Two values (8 bytes) before the text colour and 4+4+8 = 16 after it, matching the skips in
    // readTransparentLabelBlock.
    case KC_TYPE_TRANSPARENT_LABEL:
        w.u32(1);
        w.u32(0);
        w.u32(u.text_colour);
        w.u32(0);
        w.u32(1);
        w.zeros(8);
        writeCounted(w, textOf(u));
        break;
    // One value plus 8 zero bytes make the 12 bytes readButtonBlock skips before the colour; the
    // lit picture follows the normal one.
    case KC_TYPE_BUTTON:
        w.u32(1);
        w.zeros(8);
        w.u32(u.back_colour);
        writeCounted(w, bytesOf(u.picture));
        writeCounted(w, bytesOf(u.lit_picture));
        w.zeros(8);
        break;
    // Two values before the colour and one after the display mode, matching readPictureBlock's 8-
    // and 4-byte skips.
    case KC_TYPE_PICTURE:
        w.u32(2);
        w.u32(0);
        w.u32(u.back_colour);
        w.u32(u.display_mode);
        w.u32(1);
        writeCounted(w, bytesOf(u.picture));
        w.zeros(8);
        break;
    }
}

// Emits one record in exactly the order readRecord consumes it; the leading length counts only the
// bytes after itself, which the reader takes as recordLength.
void writeRecord(ByteWriter &w, const kc_unit &u, std::span<const uint32_t> children) {
    size_t lengthAt = w.size();
    w.u32(0); // patched below
    w.u32(u.type);
    // Reserved bytes and the zero words below are passed over unchecked by readRecord.
    w.zeros(20);
    w.cstring(u.name ? u.name : "");
    w.cstring(""); // remark
    w.u32(0);
    w.i32(u.left);
    w.i32(u.top);
    w.i32(u.width);
    w.i32(u.height);
    w.u32(0);
    w.u32(u.parent);
    // The child list is derived from parent fields, and readWindowDefinition rejects a stored list
    // that differs from the one it derives.
    w.u32(static_cast<uint32_t>(children.size()));
    for (uint32_t c : children)
        w.u32(c);
    // The reader skips whatever length is stored here, so only the writer fixes it at 4.
    w.u32(kPointerBlockLength);
    w.zeros(kPointerBlockLength);
    w.u32(0);
    w.cstring(""); // tag
    w.u32(u.flags);
    w.u32(0);
    // Each binding takes 8 bytes, the width readRecord bounds its count by; the caller has ensured
    // bindings is non-null when the count is not zero.
    w.u32(u.binding_count);
    for (uint32_t i = 0; i < u.binding_count; ++i) {
        w.i32(u.bindings[i].event);
        w.u32(u.bindings[i].handler_offset);
    }
    writePropertyBlock(w, u);
    // For a record whose length field sits at 100 and which ends at 300, the patched value is 300
    // - 100 - 4 = 196.
    w.patch(lengthAt, static_cast<uint32_t>(w.size() - lengthAt - 4));
}

// A counted picture; a non-empty one must begin like a GIF stream.
std::span<const uint8_t> readPicture(ByteReader &r) {
    auto bytes = r.bytes(r.u32(), Error::CountTooLarge);
    if (!bytes.empty() && !gifScreen(bytes))
        r.fail(Error::BadPicture);
    return bytes;
}

// hasText is set even for an empty text, so kcUnits hands back a non-null pointer; a zero byte is
// refused because the text is later exposed through c_str, which would cut it short there.
void readText(ByteReader &r, Unit &u) {
    auto bytes = r.bytes(r.u32(), Error::CountTooLarge);
    if (std::find(bytes.begin(), bytes.end(), uint8_t{0}) != bytes.end())
        r.fail(Error::TextHasZeroByte);
    u.hasText = true;
    u.text.assign(bytes.begin(), bytes.end());
}

// One reader per kind: each takes the block after its 20 reserved bytes and
// skips the values whose roles are the kernel library's.
void readWindowBlock(ByteReader &r, Unit &u) {
    // The three leading values of the window block, 12 bytes.
    r.skip(12);
    u.backColour = r.u32();
    // 16 settings of 4 bytes each, 64 bytes.
    r.skip(4 * kWindowSettings.size());
    u.picture = readPicture(r);
    r.skip(16);
}

void readLabelBlock(ByteReader &r, Unit &u) {
    r.skip(4);
    // All 18 settings are read so the cursor advances correctly, but only the two colours are
    // kept.
    std::array<uint32_t, kLabelSettings.size()> settings{};
    for (uint32_t &v : settings)
        v = r.u32();
    u.backColour = settings[kLabelBackSetting];
    u.textColour = settings[kLabelTextSetting];
    readText(r, u);
    r.skip(8);
}

void readEditBlock(ByteReader &r, Unit &u) {
    r.skip(8);
    u.textColour = r.u32();
    u.backColour = r.u32();
    r.skip(54);
    readText(r, u);
    r.skip(8);
}

void readTransparentLabelBlock(ByteReader &r, Unit &u) {
    r.skip(8);
    u.textColour = r.u32();
    r.skip(16);
    readText(r, u);
}

void readButtonBlock(ByteReader &r, Unit &u) {
    r.skip(12);
    u.backColour = r.u32();
    u.picture = readPicture(r);
    u.litPicture = readPicture(r);
    r.skip(8);
}

void readPictureBlock(ByteReader &r, Unit &u) {
    r.skip(8);
    u.backColour = r.u32();
    u.displayMode = r.u32();
    r.skip(4);
    u.picture = readPicture(r);
    r.skip(8);
}

// The reader is bounded to the rest of the record, so the end check below catches a block longer
// than its kind's layout; the default case matters only if this switch and kKinds fall out of
// step.
void readPropertyBlock(ByteReader &block, Unit &u) {
    block.skip(kBlockReserved);
    switch (u.type) {
    case KC_TYPE_WINDOW:
        readWindowBlock(block, u);
        break;
    case KC_TYPE_LABEL:
        readLabelBlock(block, u);
        break;
    case KC_TYPE_EDIT:
        readEditBlock(block, u);
        break;
    case KC_TYPE_DIALOG:
        break;
    case KC_TYPE_TRANSPARENT_LABEL:
        readTransparentLabelBlock(block, u);
        break;
    case KC_TYPE_BUTTON:
        readButtonBlock(block, u);
        break;
    case KC_TYPE_PICTURE:
        readPictureBlock(block, u);
        break;
    default:
        block.fail(Error::UnknownKind);
    }
    // Checked only when no read failed, so an earlier error is the one reported.
    if (!block.failed() && !block.atEnd())
        block.fail(Error::PropertyBlockLength);
}

// Parses one record (the bytes after its length field).
Error readRecord(ByteReader r, Unit &u) {
    // The reader is a copy limited to recordLength, so no field can run into the next record.
    u.type = r.u32();
    if (!r.failed() && !kindOf(u.type))
        return Error::UnknownKind;
    r.skip(20);
    u.name = std::string(r.cstring());
    r.cstring(); // remark
    r.skip(4);
    u.left = r.i32();
    u.top = r.i32();
    u.width = r.i32();
    u.height = r.i32();
    r.skip(4);
    u.parent = r.u32();
    uint32_t childCount = r.u32();
    // Each child takes 4 bytes; a count like 0x40000000 would need 4 GiB, so it is refused before
    // reserve can allocate for it.
    if (uint64_t(childCount) * 4 > r.remaining())
        r.fail(Error::CountTooLarge);
    if (!r.failed()) {
        u.children.reserve(childCount);
        for (uint32_t i = 0; i < childCount; ++i)
            u.children.push_back(r.u32());
    }
    // The stored pointer-block length is honoured rather than required to be kPointerBlockLength.
    r.skip(r.u32()); // pointer block
    r.skip(4);
    r.cstring(); // tag
    u.flags = r.u32();
    r.skip(4);
    uint32_t bindingCount = r.u32();
    if (uint64_t(bindingCount) * 8 > r.remaining())
        r.fail(Error::CountTooLarge);
    if (!r.failed()) {
        u.bindings.reserve(bindingCount);
        for (uint32_t i = 0; i < bindingCount; ++i) {
            kc_binding b{};
            b.event = r.i32();
            b.handler_offset = r.u32();
            u.bindings.push_back(b);
        }
    }
    // Errors in the fixed part are returned before the property block is read, so a later check
    // cannot mask them.
    if (r.failed())
        return r.error();
    // Whatever is left of the record is the property block.
    ByteReader block = r.sub(r.remaining());
    readPropertyBlock(block, u);
    // A fixed field cut short inside the block means the block has the wrong layout.
    if (block.error() == Error::Truncated)
        return Error::PropertyBlockLength;
    return block.error();
}

} // namespace

Result<std::vector<uint8_t>> writeWindowDefinition(std::span<const kc_unit> units,
                                                   uint32_t window) {
    // Checked first; checkFamily indexes parents[0] and needs a non-empty list.
    if (units.empty())
        return Error::NoUnits;
    std::vector<uint32_t> ids, parents;
    for (size_t i = 0; i < units.size(); ++i) {
        const kc_unit &u = units[i];
        // Both directions hold: the first unit must be the window and no later unit may be one.
        if ((i == 0) != (u.type == KC_TYPE_WINDOW))
            return Error::FirstUnitNotWindow;
        const Kind *kind = kindOf(u.type);
        if (!kind)
            return Error::UnknownKind;
        // Bits set outside the kind's stored set; a window unit with text gives kText &
        // ~(kBackColour | kPicture), which is non-zero, so it fails.
        if (fieldsSet(u) & ~kind->stored)
            return Error::FieldNotStored;
        if (u.binding_count && !u.bindings)
            return Error::FieldNotStored;
        if (u.picture.size > std::numeric_limits<uint32_t>::max() ||
            u.lit_picture.size > std::numeric_limits<uint32_t>::max() ||
            textOf(u).size() > std::numeric_limits<uint32_t>::max())
            return Error::TooLarge;
        ids.push_back(u.id);
        parents.push_back(u.parent);
    }
    // All checks finish before any byte is written, so a failure returns no partial section.
    if (Error e = checkFamily(ids, parents); e != Error::None)
        return e;

    std::vector<uint8_t> out;
    ByteWriter w(out);
    const auto n = static_cast<uint32_t>(units.size());
    // Nine 32-bit words make the 36-byte header (kFormHeaderSize); the byte length is the last, at
    // offset 32, patched at the end.
    w.u32(kFormHeaderValue);
    w.u32(window);
    for (uint32_t v : kFormOpaque)
        w.u32(v);
    w.u32(0);
    w.u32(0);
    w.u32(n);
    w.u32(0); // byte length, patched below
    // Identifiers, then one zeroed offset per unit, so records start at 36 + 8n, where the reader
    // looks for them.
    for (uint32_t id : ids)
        w.u32(id);
    const size_t offsetsAt = w.size();
    w.zeros(4 * size_t(n));
    const size_t recordArea = w.size();
    for (size_t i = 0; i < units.size(); ++i) {
        // Offsets are relative to the record area; writing records back to back gives each offset
        // as the previous one plus 4 plus its length, the tiling the reader demands.
        const uint64_t offset = w.size() - recordArea;
        if (offset > std::numeric_limits<uint32_t>::max())
            return Error::TooLarge;
        w.patch(offsetsAt + 4 * i, static_cast<uint32_t>(offset));
        writeRecord(w, units[i], childrenOf(ids[i], ids, parents));
    }
    if (out.size() > std::numeric_limits<uint32_t>::max())
        return Error::TooLarge;
    // Counts everything after the header; for two units whose records total 300 bytes, out holds
    // 36 + 16 + 300 = 352 bytes and 316 is patched in.
    w.patch(32, static_cast<uint32_t>(out.size() - kFormHeaderSize));
    return out;
}

Result<WindowDefinition> readWindowDefinition(std::span<const uint8_t> section,
                                              const Limits &limits) {
    ByteReader header(section);
    header.skip(4); // header value
    WindowDefinition def;
    def.window = header.u32();
    header.skip(20); // opaque values and reserved
    const uint32_t n = header.u32();
    const uint32_t byteLength = header.u32();
    if (header.failed())
        return header.error();
    // The header reads needed all 36 bytes, so the subtraction cannot underflow once they
    // succeeded.
    if (byteLength != section.size() - kFormHeaderSize)
        return Error::LengthMismatch;
    if (n == 0)
        return Error::NoUnits;
    // Identifiers and offsets need 8 bytes per unit; bounding the count here keeps resize from
    // allocating for bytes that are not there.
    if (uint64_t(n) * 8 > header.remaining())
        return Error::CountTooLarge;
    if (n > limits.maxUnits)
        return Error::LimitExceeded;

    std::vector<uint32_t> offsets(n);
    def.units.resize(n);
    for (Unit &u : def.units)
        u.id = header.u32();
    for (uint32_t &o : offsets)
        o = header.u32();
    // Within the section, because 8n bytes were checked to remain after the header.
    const uint64_t recordArea = kFormHeaderSize + 8 * uint64_t(n);
    const auto records = section.subspan(static_cast<size_t>(recordArea));

    uint64_t expected = 0; // where the next record must start
    for (uint32_t i = 0; i < n; ++i) {
        Unit &u = def.units[i];
        // Records must appear in unit order with no gap or overlap, each starting where the
        // previous one ended.
        if (offsets[i] != expected)
            return Error::RecordsNotContiguous;
        ByteReader at = ByteReader::at(records, offsets[i], 4, Error::RecordOutside);
        u.recordLength = at.u32();
        if (at.failed())
            return at.error();
        // The 64-bit sum keeps offset + 4 from wrapping near the top of the 32-bit range.
        ByteReader record =
            ByteReader::at(records, uint64_t(offsets[i]) + 4, u.recordLength, Error::RecordOutside);
        if (record.failed())
            return record.error();
        u.recordOffset = static_cast<uint32_t>(recordArea + offsets[i]);
        if (Error e = readRecord(record, u); e != Error::None)
            return e;
        expected = uint64_t(offsets[i]) + 4 + u.recordLength;
    }
    // The last record must end exactly at the end of the section.
    if (expected != records.size())
        return Error::RecordsNotContiguous;

    std::vector<uint32_t> ids, parents;
    for (size_t i = 0; i < def.units.size(); ++i) {
        const Unit &u = def.units[i];
        if ((i == 0) != (u.type == KC_TYPE_WINDOW))
            return Error::FirstUnitNotWindow;
        ids.push_back(u.id);
        parents.push_back(u.parent);
    }
    if (Error e = checkFamily(ids, parents); e != Error::None)
        return e;
    // Stored child lists must equal the ones derived from the parents, in unit-list order, as the
    // writer produces them.
    for (const Unit &u : def.units)
        if (u.children != childrenOf(u.id, ids, parents))
            return Error::ChildListMismatch;
    return def;
}

// The pointers placed in each kc_unit refer to this object's strings and vectors and to the
// section bytes the pictures view.
std::vector<kc_unit> WindowDefinition::kcUnits() const {
    std::vector<kc_unit> out;
    out.reserve(units.size());
    for (const Unit &u : units) {
        kc_unit k{};
        k.id = u.id;
        k.type = u.type;
        k.name = u.name.c_str();
        k.left = u.left;
        k.top = u.top;
        k.width = u.width;
        k.height = u.height;
        k.parent = u.parent;
        k.flags = u.flags;
        // Empty bindings become a null pointer with count 0, which the writer's non-null check
        // accepts.
        k.bindings = u.bindings.empty() ? nullptr : u.bindings.data();
        k.binding_count = static_cast<uint32_t>(u.bindings.size());
        k.display_mode = u.displayMode;
        k.back_colour = u.backColour;
        k.text_colour = u.textColour;
        // A text read back (hasText) stays non-null even when empty, so writing these units again
        // marks kText, which only text-storing kinds reach.
        k.text = u.hasText ? u.text.c_str() : nullptr;
        k.picture = {u.picture.empty() ? nullptr : u.picture.data(), u.picture.size()};
        k.lit_picture = {u.litPicture.empty() ? nullptr : u.litPicture.data(), u.litPicture.size()};
        out.push_back(k);
    }
    return out;
}

} // namespace rozorav::image
