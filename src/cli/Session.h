#pragma once

#include "cli/CliOptions.h"
#include "resources/QuarrowDoc.h"
#include "resources/SessionServices.h"

#include <memory>
#include <string>

namespace quarrow::cli {

// What every command works with: the session's services (the local machine, the network with
// the login the command line gave, the document whose enumerators list both), set up from the
// options: port and timeout, the login from -A, -U and -W with its password from the file,
// QUARROW_PASSWORD or the terminal, and the library's configuration from QUARROW_SMB_CONF.
class Session {
public:
    // False, with a reason, when the login cannot be read.
    bool Open(const CliOptions& options, std::string& reason);

    // Only once Open has succeeded.
    [[nodiscard]] CQuarrowDoc& Document() { return *services_->Document(); }

    // A typed address with any login written into it ("//user:pw@server/...") taken out and
    // kept as that server's login; what is left is what the command uses and shows.
    std::string TakeLogin(std::string typed);

private:
    // From now on, a login whose password was typed at the terminal and that a server refuses
    // asks the terminal again.
    void AskAgainWhenRefused();

    std::unique_ptr<SessionServices> services_;
};

} // namespace quarrow::cli
