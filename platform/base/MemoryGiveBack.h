// Layer-internal: memory the process gives back to the system, where the
// toolkit and the allocator would otherwise keep it for good. Resident MiB
// under Xvfb with a 1 KiB file open after the Open dialog, and its growth
// over 100 open/close cycles through the dialog; the same build with and
// without each part, two runs each, side by side on one machine:
//                                        after the dialog   100 cycles
//   all of it                            35.5-35.6          +1.9-2.0
//   without the release after a dialog   44.9-49.5          +5.8-9.7
//   without one heap for all threads     40.1-41.9          +25-49
//   without either                       47.2-60.8          +3.0-11
#pragma once

namespace platform_internal {

// One heap for all threads; before the toolkit starts any thread.
void ShareOneHeap();

// Notes which pages of the program's files are resident before a toolkit
// dialog, so that ReleaseDialogLeftovers drops only those that came in
// with it.
void NoteResidentPagesBeforeDialog();

// Gives back, a moment after a toolkit dialog has gone, what it left
// behind: its icons, its painter threads, the file pages it brought in and
// the allocator's free heap.
void ReleaseDialogLeftovers();

}  // namespace platform_internal
