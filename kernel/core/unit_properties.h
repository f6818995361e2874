// The units' properties as the program reads and writes them, alike in both
// kernels: the window's own unit stands for the window once it is built (its
// place, its size, which waits while the window is minimised or maximised,
// and its state); a control keeps its geometry; an edit box's text is what
// the user typed. Each kernel's Properties derives from it and shows, on its
// own window and controls, what is written.
#pragma once

#include "kc_values.h"
#include "kcore_abi.h"
#include "kernel/core/blocks.h"
#include "kernel/core/kept_properties.h"
#include "kernel/core/kernel_texts.h"
#include "kernel/core/unit_core.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kcore {

// Callers have already checked the property's kind and the value's range
// (call_checks.h), and the session has kept what a unit keeps
// (kept_properties.h), so what arrives here fits where it is stored.
template <class U> class UnitProperties {
  public:
    virtual ~UnitProperties() = default;

    // KC_OK; KC_FAILED with a reason text in `out`; KC_BAD_CALL when this
    // unit has no such property.
    int32_t read(const U &u, int32_t property, kc_value *out) const {
        const bool window = isWindow(u);
        switch (property) {
        case KC_PROP_LEFT:
            return integer(out, window ? windowPlace().left : u.geometry.left);
        case KC_PROP_TOP:
            return integer(out, window ? windowPlace().top : u.geometry.top);
        case KC_PROP_WIDTH:
            return integer(out, window ? windowPlace().width : u.geometry.width);
        case KC_PROP_HEIGHT:
            return integer(out, window ? windowPlace().height : u.geometry.height);
        case KC_PROP_WINDOW_STATE:
            return window ? integer(out, windowState()) : KC_BAD_CALL;
        case KC_PROP_TEXT:
            // An edit box's content is what the user typed, which GBK may not hold.
            if (showsTypedText(u)) {
                const std::optional<std::string> gbk = typedText(u);
                *out = rozorav::values::text(
                    newText(gbk ? std::string_view(*gbk) : kernelText(KernelText::TextNotInGbk)));
                return gbk ? KC_OK : KC_FAILED;
            }
            return readKept(u, property, out);
        default:
            return readKept(u, property, out);
        }
    }

    // The same results; a write acts on what only the window holds, or shows
    // what the unit keeps.
    int32_t writeInteger(U &u, int32_t property, int32_t v) {
        const bool window = isWindow(u);
        switch (property) {
        case KC_PROP_LEFT:
        case KC_PROP_TOP:
        case KC_PROP_WIDTH:
        case KC_PROP_HEIGHT:
            if (window)
                placeWindow(property, v);
            else
                placeControl(u, property, v);
            return KC_OK;
        case KC_PROP_BACK_COLOUR:
            showBackColour(u);
            return KC_OK;
        case KC_PROP_WINDOW_STATE:
            if (!window)
                return KC_BAD_CALL;
            setState(v);
            return KC_OK;
        case KC_PROP_SECRET:
            showSecret(u);
            return KC_OK;
        default:
            return isKept(property) ? KC_OK : KC_BAD_CALL;
        }
    }

    int32_t writeText(U &u, int32_t property, std::string_view gbk) {
        if (property != KC_PROP_TEXT)
            return isKept(property) ? KC_OK : KC_BAD_CALL;
        showText(u, gbk);
        return KC_OK;
    }

  protected:
    // The window was built: its size now is its normal size.
    void windowBuilt() {
        const Box place = windowPlace();
        normalWidth_ = place.width;
        normalHeight_ = place.height;
    }

    // What only the toolkit knows of the window: whether it is built, its
    // place on the screen and the size of its client area, and its state.
    virtual bool hasWindow() const = 0;
    virtual Box windowPlace() const = 0;
    virtual void moveWindow(int left, int top) = 0;
    virtual void resizeWindow(int width, int height) = 0; // at least 1 by 1
    virtual int32_t windowState() const = 0;              // KC_STATE_*
    virtual void showWindowState(int32_t state) = 0;

    // Whether `u` is an edit box on the built window, and what was typed in
    // it, in GBK; nullopt when GBK cannot hold it.
    virtual bool showsTypedText(const U &u) const = 0;
    virtual std::optional<std::string> typedText(const U &u) const = 0;

    // A control's written geometry, a unit's (or the window's) colour, its
    // text and whether an edit box is secret: shown as `u` now keeps them.
    virtual void showGeometry(U &u) = 0;
    virtual void showBackColour(U &u) = 0;
    virtual void showText(U &u, std::string_view gbk) = 0;
    virtual void showSecret(U &u) = 0;

  private:
    static int32_t integer(kc_value *out, int64_t v) {
        *out = rozorav::values::integer(v);
        return KC_OK;
    }
    bool isWindow(const U &u) const { return u.def.id == KC_WINDOW_UNIT && hasWindow(); }

    void placeWindow(int32_t property, int v) {
        const Box now = windowPlace();
        if (property == KC_PROP_LEFT)
            return moveWindow(v, now.top);
        if (property == KC_PROP_TOP)
            return moveWindow(now.left, v);
        // While minimised or maximised a new size waits for the window to be normal again.
        const bool normal = windowState() == KC_STATE_NORMAL;
        if (normal) {
            normalWidth_ = now.width;
            normalHeight_ = now.height;
        }
        (property == KC_PROP_WIDTH ? normalWidth_ : normalHeight_) = v;
        if (normal)
            resizeWindow(normalWidth_, normalHeight_);
    }

    void placeControl(U &u, int32_t property, int v) {
        Box &g = u.geometry;
        if (property == KC_PROP_LEFT)
            g.left = v;
        else if (property == KC_PROP_TOP)
            g.top = v;
        else if (property == KC_PROP_WIDTH)
            g.width = v;
        else
            g.height = v;
        showGeometry(u);
    }

    void setState(int32_t state) {
        if (state != KC_STATE_MINIMISED && state != KC_STATE_MAXIMISED && state != KC_STATE_NORMAL)
            return;
        showWindowState(state);
        if (state == KC_STATE_NORMAL)
            resizeWindow(normalWidth_, normalHeight_);
    }

    int normalWidth_ = 0, normalHeight_ = 0; // the size the window takes when set back to normal
};

} // namespace kcore
