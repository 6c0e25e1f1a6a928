// Layer-internal: the ways the program ends other than its close box, each
// made to end it as the close box does, so that the open file is closed
// and its bytes are waited for on the disk.
#pragma once

namespace platform_internal {

// Once the toolkit exists, for the whole process:
// - SIGTERM, SIGHUP, SIGINT and SIGQUIT close the modal boxes that are up
//   (each as its Escape answers), then the main window as its close box
//   does; the run then ends as it ends after the close box, with status 0.
//   A signal that comes once that has begun ends the process at once, by
//   the signal's own default action. A signal that was ignored when the
//   program started (nohup, a shell's background job) stays ignored.
// - A top-level window of the program destroyed by another client
//   (xdotool windowclose) ends the run the same way.
// - An exit the toolkit makes by itself when it loses the display still
//   waits for the bytes of a file left open, and closes it.
void StartEndings();

}  // namespace platform_internal
