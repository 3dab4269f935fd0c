// The [Person] section that winsim init writes into a new machine's machine.ini: every key that
// the machine's person reads, commented out, so that a user finds them where they are set.
#pragma once

namespace winsim {

// The section's text, which winsim init appends to the settings of the machine it makes.
const char* PersonSectionText();

}  // namespace winsim
