// The program-wide slots that outlive a handler, and their release at exit.
#pragma once

#include "kernel_calls.h"

#include <cstdint>

namespace rozorav {

// A slot that owns one kernel buffer. Storing releases what it held first.
// It has no destructor on purpose: slots are released by the shutdown
// clean-up, while the kernel library is still there to take them back.
class BufferSlot {
  public:
    void store(Buffer &&b) {
        release();
        held_ = b.take();
    }
    const kc_buffer *get() const { return held_; }
    bool holds() const { return held_ != nullptr; }
    void release() {
        if (held_)
            services.release(held_);
        held_ = nullptr;
    }

  private:
    const kc_buffer *held_ = nullptr;
};

struct ProgramState {
    BufferSlot loadedFile;
    int64_t fileLength = 0;
    int64_t headLength = 0;
    BufferSlot headBytes;
    BufferSlot tailBytes;
    BufferSlot protectedBytes;
};

// The six slots, empty at start.
extern ProgramState state;

extern "C" {
// Run once when the program ends: releases the held buffers.
void rozorav_shutdown(void);
// The program's start routine, called once by the kernel library. Ends the
// process with 255 when the service table is of another version or size.
// `beforeLoop`, when given, runs once the window stands and before any event.
void rozorav_start(void (*beforeLoop)(void) = nullptr);
}

} // namespace rozorav
