// The Setup.ini reference for medium authors, written from the key table so that the
// documentation cannot drift from what the setup reads.
#pragma once

#include <string>

namespace setup {

// Markdown text of docs/setup-ini-reference.md.
std::string BuildIniReference();

}  // namespace setup
