// The [Person] section that winsim init writes into a new machine's machine.ini: every key that
// the machine's person reads, commented out, so that a user finds them where they are set.
#pragma once

#include <string>

namespace winsim {

// Appends the section to DIR/machine.ini (replaced atomically); an error text, empty on success.
std::string AddPersonSection(const std::string& machineRoot);

}  // namespace winsim
