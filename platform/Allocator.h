#pragma once

namespace platform {

// Sets the C library's allocator up for a program whose frames need large buffers, on a display
// drawn by the processor above all: blocks freed after a frame are kept for the next one instead
// of being handed back to the system and faulted in afresh, page by page, at every frame. Very
// large blocks (whole data sets' arrays) still come from and go back to the system at once.
//
// Where the system gives huge pages on request, the allocator asks for them: a frame's buffers
// that the system maps afresh (the first frame of a data set's glyphs, its instance arrays and the
// rasteriser's bins, some hundred megabytes at 100 000 points) then cost one fault per 2 MiB
// instead of one per 4 KiB page, and the first frame draws about as fast as the next. The C
// library takes that setting only from the environment a program starts with, so the first call
// restarts the program once, with the same arguments `argv` (as `main` got them), the setting
// added to the environment; the restarted program puts the environment back as it was for the
// processes it starts. Call it first thing in `main`, before any thread starts or any file opens.
void setUpAllocator(char** argv);

// Hands the memory that is free back to the system: what the kept blocks hold once the data that
// used them is gone. Where the allocator asks for huge pages, the heap that stays is kept in small
// pages from then on, so that the system does not gather the scattered blocks still in use into
// huge pages again and take back what was handed back.
void returnFreedMemory();

// New data is coming whose first frame fills the heap's free memory: the memory mapped afresh
// comes in huge pages again, where the allocator asks for them.
void prepareForNewData();

// Hands the free memory back a moment from now, once the draw that follows a removal has let go
// of what it drew.
void returnFreedMemorySoon();

} // namespace platform
