#pragma once

namespace platform {

// Sets the C library's allocator up for a program whose frames need large buffers, on a display
// drawn by the processor above all: blocks freed after a frame are kept for the next one instead
// of being handed back to the system and faulted in afresh, page by page, at every frame. Very
// large blocks (whole data sets' arrays) still come from and go back to the system at once. Call
// it first thing in `main`, before any thread starts.
void setUpAllocator();

// Hands the memory that is free back to the system: what the kept blocks hold once the data that
// used them is gone.
void returnFreedMemory();

// Hands the free memory back a moment from now, once the draw that follows a removal has let go
// of what it drew.
void returnFreedMemorySoon();

} // namespace platform
