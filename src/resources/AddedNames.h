#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace quarrow {

// Names added by hand below a container, so that the enumerators list what the network's browse
// lists do not show: servers under "All Network" and shares under a server, as typed addresses
// reach them. Containers and names compare exactly. Any thread.
class AddedNames {
public:
    // Adds name under container unless that text is there already; true when it was not.
    bool Add(const std::string& container, const std::string& name);
    // A copy of the names added under container, in the order they were added.
    [[nodiscard]] std::vector<std::string> Under(const std::string& container) const;

private:
    mutable std::mutex lock_; // guards names_
    std::map<std::string, std::vector<std::string>> names_;
};

} // namespace quarrow
