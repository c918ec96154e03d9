#pragma once

#include "cli/CliOptions.h"
#include "platform/Credentials.h"
#include "platform/LocalSystem.h"
#include "platform/SmbNetwork.h"
#include "resources/AddressForms.h"
#include "resources/QuarrowDoc.h"

#include <memory>
#include <string>

namespace quarrow::cli {

// What every command works with: the local machine, the network with the login the command
// line gave, and the document whose enumerators list both.
class Session {
public:
    // False, with a reason, when the login cannot be read.
    bool Open(const CliOptions& options, std::string& reason);

    [[nodiscard]] CQuarrowDoc& Document() { return *document_; }

    // A typed address with any login written into it ("//user:pw@server/...") taken out and
    // kept as that server's login; what is left is what the command uses and shows.
    std::string TakeLogin(std::string typed);

private:
    LocalSystem local_;
    std::shared_ptr<CredentialStore> credentials_ = std::make_shared<CredentialStore>();
    std::unique_ptr<SmbNetwork> network_;
    std::unique_ptr<CQuarrowDoc> document_;
};

} // namespace quarrow::cli
