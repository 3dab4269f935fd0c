// Makes the form library's classes known to the component streaming by name.
#pragma once

namespace forms {

// Registers every control and component class of the form library (once; later calls do nothing).
void RegisterFormClasses();

}  // namespace forms
