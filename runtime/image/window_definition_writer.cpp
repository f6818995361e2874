// Writes the form section from the form records' descriptions (form_layout.h).
#include "byte_writer.h"
#include "form_layout.h"
#include "record_io.h"
#include "window_definition.h"

#include <limits>
#include <string_view>

namespace rozorav::image {
namespace {

// The mask holds the optional fields that carry something other than their default. For example, a
// non-null text with default colours sets kText alone.
uint32_t fieldsSet(const kc_unit &u) {
    uint32_t set = 0;
    if (u.text)
        set |= form::kText;
    if (u.back_colour != KC_COLOUR_DEFAULT)
        set |= form::kBackColour;
    if (u.text_colour != KC_COLOUR_DEFAULT)
        set |= form::kTextColour;
    if (u.picture.size)
        set |= form::kPicture;
    if (u.lit_picture.size)
        set |= form::kLitPicture;
    if (u.display_mode)
        set |= form::kDisplayMode;
    return set;
}

std::string_view textOf(const kc_unit &u) {
    return u.text ? std::string_view(u.text) : "";
}
// When size is 0, data is never read.
std::span<const uint8_t> bytesOf(const kc_picture &p) {
    return p.size ? std::span<const uint8_t>(p.data, static_cast<size_t>(p.size))
                  : std::span<const uint8_t>();
}

// The unit in the shape the record descriptions take.
Unit recordOf(const kc_unit &u, std::vector<uint32_t> children) {
    Unit r;
    r.id = u.id;
    r.type = u.type;
    r.name = u.name ? u.name : "";
    r.left = u.left;
    r.top = u.top;
    r.width = u.width;
    r.height = u.height;
    r.parent = u.parent;
    // Children are derived by the caller from the parent links and are not taken from the input
    // units.
    r.children = std::move(children);
    r.flags = u.flags;
    r.bindings.assign(u.bindings, u.bindings + u.binding_count);
    r.displayMode = u.display_mode;
    r.backColour = u.back_colour;
    r.textColour = u.text_colour;
    r.text = textOf(u);
    r.picture = bytesOf(u.picture);
    r.litPicture = bytesOf(u.lit_picture);
    return r;
}

// The length is written as 0 and patched afterwards, and it excludes its own 4 bytes. A 30-byte
// body starting at 100 ends at 134, and the patch writes 134-100-4 = 30.
void writeRecord(ByteWriter &w, const Unit &u) {
    const size_t lengthAt = w.size();
    w.u32(0); // patched below
    RecordWriter io(w);
    form::recordType(io, u);
    form::recordFields(io, u);
    // The same form functions drive the reader, so the layout written here is the layout read
    // back.
    form::propertyBlock(io, u);
    w.patch(lengthAt, static_cast<uint32_t>(w.size() - lengthAt - 4));
}

} // namespace

// All units are validated before anything is written, and the records are built before the header
// and tables that describe them.
Result<std::vector<uint8_t>> writeWindowDefinition(std::span<const kc_unit> units,
                                                   uint32_t window) {
    if (units.empty())
        return Error::NoUnits;
    std::vector<uint32_t> ids, parents;
    for (size_t i = 0; i < units.size(); ++i) {
        const kc_unit &u = units[i];
        if ((i == 0) != (u.type == KC_TYPE_WINDOW))
            return Error::FirstUnitNotWindow;
        const form::Kind *kind = form::kindOf(u.type);
        if (!kind)
            return Error::UnknownKind;
        // Any bit set outside the kind's stored fields would be lost in the record, so such a unit
        // is refused.
        if (fieldsSet(u) & ~kind->stored)
            return Error::FieldNotStored;
        if (u.binding_count && !u.bindings)
            return Error::FieldNotStored;
        // Each of these lengths is stored in 32 bits.
        if (u.picture.size > std::numeric_limits<uint32_t>::max() ||
            u.lit_picture.size > std::numeric_limits<uint32_t>::max() ||
            textOf(u).size() > std::numeric_limits<uint32_t>::max())
            return Error::TooLarge;
        ids.push_back(u.id);
        parents.push_back(u.parent);
    }
    if (Error e = form::checkFamily(ids, parents); e != Error::None)
        return e;

    // The records first: the header and the offsets in front of them measure them.
    std::vector<uint8_t> records;
    ByteWriter recordWriter(records);
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < units.size(); ++i) {
        // Each offset must fit in 32 bits, so this is checked before every record starts.
        if (records.size() > std::numeric_limits<uint32_t>::max())
            return Error::TooLarge;
        offsets.push_back(static_cast<uint32_t>(records.size()));
        writeRecord(recordWriter, recordOf(units[i], form::childrenOf(ids[i], ids, parents)));
    }
    const auto n = static_cast<uint32_t>(units.size());
    // byteLength covers both 4-byte tables plus the records. For example, n = 2 with 24 record
    // bytes gives 40.
    const uint64_t afterHeader = 8 * uint64_t(n) + records.size();
    if (kFormHeaderSize + afterHeader > std::numeric_limits<uint32_t>::max())
        return Error::TooLarge;

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(kFormHeaderSize + afterHeader));
    ByteWriter w(out);
    RecordWriter io(w);
    const form::Header header{window, n, static_cast<uint32_t>(afterHeader)};
    form::header(io, header);
    // The ids come first, then the offsets, in unit order, which is how the reader reads them.
    for (uint32_t id : ids)
        w.u32(id);
    for (uint32_t offset : offsets)
        w.u32(offset);
    w.bytes(records);
    return out;
}

} // namespace rozorav::image
