// Reads the form section through the form records' descriptions (form_layout.h).
#include "byte_reader.h"
#include "form_layout.h"
#include "record_io.h"
#include "window_definition.h"

namespace rozorav::image {
namespace {

// Parses one record (the bytes after its length field).
Error readRecord(ByteReader r, Unit &u) {
    // The record is read in three stages that share its bytes: the type, then the fixed fields,
    // then everything left over as the property block.
    RecordReader io(r);
    form::recordType(io, u);
    // A null kind counts as an error only if the type was actually read. A failed read is returned
    // at the r.failed() check below, before kind is dereferenced.
    const form::Kind *kind = form::kindOf(u.type);
    if (!r.failed() && !kind)
        return Error::UnknownKind;
    form::recordFields(io, u);
    if (r.failed())
        return r.error();
    // Every byte left after the fixed fields belongs to the property block, so the block must use
    // them up exactly.
    ByteReader block = r.sub(r.remaining());
    RecordReader blockIo(block);
    form::propertyBlock(blockIo, u);
    // Kinds that store no text get a null text from kcUnits, which keeps a missing text distinct
    // from an empty one.
    u.hasText = (kind->stored & form::kText) != 0;
    if (!block.failed() && !block.atEnd())
        block.fail(Error::PropertyBlockLength);
    // A fixed field cut short inside the block means the block has the wrong layout.
    if (block.error() == Error::Truncated)
        return Error::PropertyBlockLength;
    return block.error();
}

} // namespace

// The section holds a header, then one id per unit, then one record offset per unit, then the
// records. Every record is checked before the family links between units are checked.
Result<WindowDefinition> readWindowDefinition(std::span<const uint8_t> section,
                                              const Limits &limits) {
    ByteReader header(section);
    RecordReader io(header);
    form::Header h;
    form::header(io, h);
    if (header.failed())
        return header.error();
    // byteLength counts everything after the header. For example, 2 units with 24 record bytes
    // give 2*8 + 24 = 40.
    if (h.byteLength != section.size() - kFormHeaderSize)
        return Error::LengthMismatch;
    const uint32_t n = h.unitCount;
    if (n == 0)
        return Error::NoUnits;
    // Each unit takes 8 bytes of table, 4 for its id and 4 for its offset. Rejecting a count that
    // the remaining bytes cannot hold comes before any allocation sized by it.
    if (uint64_t(n) * 8 > header.remaining())
        return Error::CountTooLarge;
    if (n > limits.maxUnits)
        return Error::LimitExceeded;

    WindowDefinition def;
    def.window = h.window;
    std::vector<uint32_t> offsets(n);
    def.units.resize(n);
    for (Unit &u : def.units)
        u.id = header.u32();
    for (uint32_t &o : offsets)
        o = header.u32();
    // Offsets are relative to the start of the records, which follow the header and both tables.
    const uint64_t recordArea = kFormHeaderSize + 8 * uint64_t(n);
    const auto records = section.subspan(static_cast<size_t>(recordArea));

    uint64_t expected = 0; // where the next record must start
    for (uint32_t i = 0; i < n; ++i) {
        Unit &u = def.units[i];
        // Records must follow one another in unit order with no gaps. If the first sits at 0 with
        // a length of 6, the next must start at 10.
        if (offsets[i] != expected)
            return Error::RecordsNotContiguous;
        ByteReader at = ByteReader::at(records, offsets[i], 4, Error::RecordOutside);
        u.recordLength = at.u32();
        if (at.failed())
            return at.error();
        ByteReader record =
            ByteReader::at(records, uint64_t(offsets[i]) + 4, u.recordLength, Error::RecordOutside);
        if (record.failed())
            return record.error();
        // recordOffset is the record's position within the whole section, not within the record
        // area.
        u.recordOffset = static_cast<uint32_t>(recordArea + offsets[i]);
        if (Error e = readRecord(record, u); e != Error::None)
            return e;
        // The sum is kept in 64 bits so that a length near the 32-bit limit cannot wrap around.
        expected = uint64_t(offsets[i]) + 4 + u.recordLength;
    }
    // This rejects trailing bytes after the last record.
    if (expected != records.size())
        return Error::RecordsNotContiguous;

    std::vector<uint32_t> ids, parents;
    for (size_t i = 0; i < def.units.size(); ++i) {
        const Unit &u = def.units[i];
        // Unit 0 must be the window, and no other unit may be one.
        if ((i == 0) != (u.type == KC_TYPE_WINDOW))
            return Error::FirstUnitNotWindow;
        ids.push_back(u.id);
        parents.push_back(u.parent);
    }
    if (Error e = form::checkFamily(ids, parents); e != Error::None)
        return e;
    // A stored child list must equal the one derived from the parent links, the same list the
    // writer stores.
    for (const Unit &u : def.units)
        if (u.children != form::childrenOf(u.id, ids, parents))
            return Error::ChildListMismatch;
    return def;
}

// The names, texts, bindings and pictures point into this definition's units, so they stay valid
// only while those units are unchanged.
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
        k.bindings = u.bindings.empty() ? nullptr : u.bindings.data();
        k.binding_count = static_cast<uint32_t>(u.bindings.size());
        k.display_mode = u.displayMode;
        k.back_colour = u.backColour;
        k.text_colour = u.textColour;
        k.text = u.hasText ? u.text.c_str() : nullptr;
        k.picture = {u.picture.empty() ? nullptr : u.picture.data(), u.picture.size()};
        k.lit_picture = {u.litPicture.empty() ? nullptr : u.litPicture.data(), u.litPicture.size()};
        out.push_back(k);
    }
    return out;
}

} // namespace rozorav::image
