#pragma once

#include <string>

namespace quarrow {

class ResultTree;

// Saves the path of every file result, each line ended by CR LF, depth first in tree order.
// The file is written aside and moved into place only once complete, so a failed save (a full
// disk, a lost mount) leaves the previous file as it was; a target that is not a regular file
// (a device, a FIFO) is written in place, never replaced. False with a message naming the file
// and the reason.
bool SaveResults(const ResultTree& results, const std::string& path, std::string& error);

} // namespace quarrow
