// Placeholder until the picture generator lands.
#include "tools/forge/forge.h"
namespace forge {
int make_pictures(const std::string&) { return 0; }
int make_contact_sheet(const std::string&, const std::string&) { return 0; }
}  // namespace forge
