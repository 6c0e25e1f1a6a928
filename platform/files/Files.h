// The files still open for writing when the process ends without closing
// them: the toolkit ends the process by itself when it loses the display.
#pragma once

namespace platform_files {

// Waits until the bytes of each such file are on the disk, then closes it;
// a failure is described on the standard error, there being no window left
// to show it. For an exit handler.
void CloseFilesLeftOpen();

}  // namespace platform_files
