/*
 * Builds the session's parts in member order: the logins before the network that shares them, and
 * the network before the document that lists through it. It then hands the network its server
 * directory.
 */
#include "resources/SessionServices.h"

#include "platform/DiscoverySources.h"

namespace quarrow {

SessionServices::SessionServices(SmbSettings network, std::chrono::milliseconds discoveryWait)
    : logins_(std::make_shared<CredentialStore>()),
      network_(std::make_unique<SmbNetwork>(std::move(network), logins_)),
      document_(std::make_shared<CQuarrowDoc>(local_, network_.get())) {
    UseServerDirectory(MakeServerDirectory(discoveryWait));
}

SessionServices::~SessionServices() = default;

void SessionServices::UseServerDirectory(std::shared_ptr<ServerDirectory> directory) {
    directory_ = std::move(directory);
    network_->SetServerDirectory(directory_);
}

} // namespace quarrow
