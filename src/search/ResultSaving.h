#pragma once

#include <cstddef>
#include <string>

namespace quarrow {

class ResultTree;

// Saves the path of every file result, each line ended by CR LF, depth first in tree order, and
// returns true once the file is in place. Runs on the caller's thread and takes the tree's lock
// only briefly, so walks may go on inserting meanwhile.
//
// The target: a symbolic link means the file it points at (through relative links and chains;
// a dangling link creates the file it names), and the link stays. A FIFO, socket, device or
// folder is refused at once, never opened; so is an existing file the user may not write. The
// file is written aside in the same folder, flushed to disk and renamed into place only once
// complete, so a failed save (a full disk, a lost mount) leaves the previous file as it was; a
// replaced file's permission bits carry over. False with a message naming the file and the
// reason.
bool SaveResults(const ResultTree& results, const std::string& path, std::string& error);

// Checks, before a run whose results will be saved, what SaveResults checks before it writes:
// that path names a file the user may replace or a place where one may be made. False with
// the message SaveResults would give.
bool CheckSaveTarget(const std::string& path, std::string& error);

// The same, and tells how many saved paths hold a carriage return or a line feed: they are
// saved byte for byte, but a reader of the CR LF-separated list cannot tell them apart from
// line ends, so the user should hear of them. Set only when the save succeeds.
bool SaveResults(const ResultTree& results, const std::string& path, std::string& error,
                 size_t& pathsWithLineBreaks);

} // namespace quarrow
