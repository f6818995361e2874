// A kernel library made of test functions behind the real kernel's checks
// and command table (a call that does not fit is refused with KC_BAD_CALL, as
// the real kernel refuses it): properties in a map, files in a folder of its own, scripted dialogs,
// recorded message boxes, and a ledger of every block handed out so tests can check that each is
// released exactly once.
#pragma once

#include "kcore_abi.h"
#include "units.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fake {

struct DialogAnswer {
    bool confirm = true;
    std::string fileName;  // GBK; written to the dialog's file name on confirm
    int64_t typeIndex = 0; // the offered type chosen, remembered for the same types
};

// What the program had set on the dialog when it was shown.
struct DialogShown {
    int64_t mode;
    std::string fileTypes;
    std::string proposedName;
    int64_t typeIndex;
};

class Kernel {
  public:
    // Installs itself into the program's service slots; one at a time.
    Kernel();
    ~Kernel();

    // Properties, by (unit, property).
    void setInteger(uint32_t unit, int32_t property, int64_t v) { integers[{unit, property}] = v; }
    void setText(uint32_t unit, int32_t property, std::string v) {
        texts[{unit, property}] = std::move(v);
    }
    int64_t integer(uint32_t unit, int32_t property) const;
    std::string text(uint32_t unit, int32_t property) const;

    std::map<std::pair<uint32_t, int32_t>, int64_t> integers;
    std::map<std::pair<uint32_t, int32_t>, std::string> texts;
    // Units whose text cannot be read (say, a password GBK cannot hold).
    std::set<uint32_t> unreadableText;

    // Files are real, in a private folder that is the working directory
    // while the kernel lives (the commands also reach them without the
    // kernel); paths in the tests are relative. putFile makes the folders.
    void putFile(const std::string &path, const std::string &bytes);
    // The file's bytes; "<none>" when there is no such file.
    std::string file(const std::string &path) const;
    // The kernel's read or write of these paths fails.
    std::set<std::string> unreadable;
    std::set<std::string> unwritable;
    int writes = 0;

    std::vector<std::string> dropped;       // what the dropped-files command hands out
    std::deque<DialogAnswer> dialogAnswers; // consumed by show dialog; empty = cancel
    std::vector<int64_t> dialogModesShown;
    std::vector<DialogShown> dialogsShown;
    std::map<std::string, int64_t> rememberedTypeIndex; // by offered-types text
    int jobs = 0;                                       // run_job calls, run at once
    std::vector<std::string> messages;                  // GBK texts of message boxes, in order
    std::vector<std::string> offeredToOpen;  // paths the message boxes offered to open, in order
    std::vector<std::string> choicesOffered; // second buttons' texts of the boxes that had one
    bool takeChoice = false;                 // the answer to every box that offers a choice
    std::function<void()> whileChoiceShown;  // runs while such a box is open
    std::vector<std::string> calls;          // names of start-up services, in order
    std::deque<int64_t> menuAnswers;         // item chosen from each menu; empty = none (0)
    std::vector<std::vector<std::string>> menusShown; // the items (GBK) of each menu, in order
    std::vector<std::string> viewed;         // paths the view command was asked to start on
    std::optional<std::string> viewFailure;  // the view command fails with this reason
    std::deque<int64_t> randomAnswers;       // empty: the low bound
    std::vector<std::pair<int64_t, int64_t>> randomBounds;
    bool seededWithoutValue = false;
    kc_routine shutdown = nullptr;

    // The controls that are common dialogs: the program's file dialog.
    std::set<uint32_t> dialogs{rozorav::unit::dialog1};

    // Ledger of blocks.
    int64_t liveBlocks() const { return static_cast<int64_t>(blocks_.size()); }
    int doubleReleases = 0;

    // Helpers for tests that hand buffers to the program.
    const kc_buffer *makeBuffer(const std::string &bytes);
    static std::string bytesOf(const kc_buffer *b);

    static Kernel *current;

    // Service entry points (public for the C table).
    int32_t command(int32_t cmd, const kc_value *args, uint32_t count, kc_value *result);
    void *allocate(uint64_t size, int kind = 0);
    void release(const void *block);

    // New results, in blocks of the ledger.
    kc_value textResult(const std::string &s);
    kc_value bufferResult(const std::string &s);
    kc_value listResult(const std::vector<std::string> &items);
    static kc_value integerResult(int64_t v);

  private:
    std::string folder_;                 // the private folder
    std::string previous_;               // the working directory before
    std::map<const void *, int> blocks_; // block -> kind (0 plain, 1 list)
    kc_services saved_{};
};

} // namespace fake
