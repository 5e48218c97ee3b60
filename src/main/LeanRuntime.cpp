// Setup.exe is a windowed program: the C++ runtime's verbose terminate handler would print the
// type of an unhandled exception to a standard error stream that no one sees, and it brings
// the symbol demangler (about 45 KB) into the program. The program ends the same way
// without it.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() {
  std::abort();
}
}  // namespace __gnu_cxx
