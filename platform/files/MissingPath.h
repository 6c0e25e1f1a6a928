// What is missing when an open of a path finds nothing (ENOENT): the file
// itself, or a folder on the way to it.
#pragma once

namespace platform_files {

// CFileException::fileNotFound when the folder that would hold the file
// exists, CFileException::badPath when that folder is missing. A symbolic
// link is followed as the open followed it: for a link whose target's
// folder is missing, the path is bad; for a link to a missing file in a
// folder that exists, the file is not found.
int MissingPathCause(const char* path);

}  // namespace platform_files
