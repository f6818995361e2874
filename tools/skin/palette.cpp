/*
 * Turns RGB canvases into GIF indexes. reduceColours can first shrink the colours shared by
 * several canvases with a median cut weighted by pixel count. paletteOf collects one canvas's
 * colours in ascending packed order. indexed maps pixels through Palette::indexOf, which appends
 * unseen colours until the capacity is reached, and Palette::table then pads the list to the
 * colour table's size.
 */
#include "palette.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace rozorav::skin::gen {

// Linear search; once an index is handed out, it never changes.
uint8_t Palette::indexOf(Rgb c) {
    auto found = std::find(colours_.begin(), colours_.end(), c);
    if (found != colours_.end())
        return uint8_t(found - colours_.begin());
    if (count() >= capacity_)
        throw std::length_error("picture has more colours than its colour table holds");
    colours_.push_back(c);
    return uint8_t(count() - 1);
}

// For example, 5 colours with tableSize 8 give those 5 followed by 3 black entries, while
// tableSize 4 throws.
std::vector<Rgb> Palette::table(int tableSize) const {
    if (tableSize < count())
        throw std::length_error("colour table smaller than the palette");
    std::vector<Rgb> out = colours_;
    out.resize(size_t(tableSize), Rgb{});
    return out;
}

Palette paletteOf(const Canvas &canvas, int capacity) {
    std::set<uint32_t> seen;
    std::vector<Rgb> ordered;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (Rgb c = canvas.at(x, y); seen.insert(packed(c)).second)
                ordered.push_back(c);
    std::sort(ordered.begin(), ordered.end(), [](Rgb a, Rgb b) { return packed(a) < packed(b); });
    Palette palette(capacity);
    for (Rgb c : ordered)
        palette.indexOf(c);
    return palette;
}

namespace {

struct Counted {
    Rgb colour;
    long count;
};

uint8_t channel(Rgb c, int which) {
    return which == 0 ? c.r : which == 1 ? c.g : c.b;
}

// Returns channel 0, 1 or 2, whichever has the widest spread, and writes that spread to range;
// ties keep the lower channel. The box must not be empty.
int widestChannel(const std::vector<Counted> &box, int &range) {
    int best = 0;
    range = -1;
    for (int ch = 0; ch < 3; ++ch) {
        auto [lo, hi] = std::minmax_element(box.begin(), box.end(), [ch](auto &a, auto &b) {
            return channel(a.colour, ch) < channel(b.colour, ch);
        });
        int r = channel(hi->colour, ch) - channel(lo->colour, ch);
        if (r > range)
            range = r, best = ch;
    }
    return best;
}

// The mean is weighted by pixel count: 10 pixels of 0 and 30 of 100 in one channel give 75.
Rgb meanOf(const std::vector<Counted> &box) {
    double r = 0, g = 0, b = 0, n = 0;
    for (const Counted &c : box)
        r += c.colour.r * double(c.count), g += c.colour.g * double(c.count),
            b += c.colour.b * double(c.count), n += double(c.count);
    return {clampByte(r / n), clampByte(g / n), clampByte(b / n)};
}

} // namespace

void reduceColours(std::vector<Canvas> &canvases, int maxColours) {
    std::map<uint32_t, Counted> histogram;
    for (const Canvas &canvas : canvases)
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x) {
                Rgb c = canvas.at(x, y);
                auto [it, added] = histogram.try_emplace(packed(c), Counted{c, 0});
                ++it->second.count;
            }
    if (int(histogram.size()) <= maxColours)
        return;

    std::vector<std::vector<Counted>> boxes(1);
    for (const auto &entry : histogram)
        boxes[0].push_back(entry.second);
    // Each pass splits the splittable box with the widest channel spread, until there are
    // maxColours boxes.
    while (int(boxes.size()) < maxColours) {
        size_t widest = 0;
        int widestRange = -1, widestChannelIndex = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            int range = 0;
            int ch = widestChannel(boxes[i], range);
            if (boxes[i].size() > 1 && range > widestRange)
                widest = i, widestRange = range, widestChannelIndex = ch;
        }
        // No box of two or more colours has any spread left, so nothing can be split.
        if (widestRange <= 0)
            break;
        std::vector<Counted> &box = boxes[widest];
        std::sort(box.begin(), box.end(), [ch = widestChannelIndex](auto &a, auto &b) {
            return channel(a.colour, ch) < channel(b.colour, ch);
        });
        long total = 0, half = 0;
        for (const Counted &c : box)
            total += c.count;
        // The cut falls after the colour where the running pixel count first reaches half the
        // total. For counts 1, 1, 6 (total 8), half is never reached before the end, so the clamp
        // sets the cut to 2 and the upper box keeps one colour.
        size_t cut = 1;
        for (; cut < box.size(); ++cut) {
            half += box[cut - 1].count;
            if (half * 2 >= total)
                break;
        }
        cut = std::min(cut, box.size() - 1);
        std::vector<Counted> upper(box.begin() + long(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }

    // replacement.at finds every pixel, because the histogram was built from all the canvases.
    std::map<uint32_t, Rgb> replacement;
    for (const auto &box : boxes) {
        Rgb mean = meanOf(box);
        for (const Counted &c : box)
            replacement[packed(c.colour)] = mean;
    }
    for (Canvas &canvas : canvases)
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                canvas.set(x, y, replacement.at(packed(canvas.at(x, y))));
}

// Colours not yet in the palette are added, so this throws std::length_error once the palette is
// full.
std::vector<uint8_t> indexed(const Canvas &canvas, Palette &palette) {
    std::vector<uint8_t> out;
    out.reserve(size_t(canvas.width()) * size_t(canvas.height()));
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            out.push_back(palette.indexOf(canvas.at(x, y)));
    return out;
}

} // namespace rozorav::skin::gen
