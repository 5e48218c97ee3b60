/*
 * Keeps the single SetupState; a reset assigns over it, so references from State() stay valid.
 */
#include "setup/SetupState.h"

namespace setup {
namespace {
SetupState state;
}

SetupState& State() {
  return state;
}

void ResetState() {
  state = SetupState();
}

}  // namespace setup
