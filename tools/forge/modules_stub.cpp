// Placeholder until the module generator lands.
#include "tools/forge/forge.h"
namespace forge {
int make_modules(const std::string&) { return 0; }
}  // namespace forge
