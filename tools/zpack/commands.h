// The zpack commands. Each returns the exit code: 0 done, 1 bad data (unreadable, damaged or
// unfit input, a file that cannot be written); messages go to standard error.
#pragma once

#include <string>
#include <vector>

#include "platform/archive/pack_stream.h"

namespace zpack {

int list_archive(const std::string& executable);
int extract_archive(const std::string& executable, const std::string& folder);
// Each input is a file or a folder standing for every regular file in it, in name order.
int build_executable(const std::string& program, const std::string& out, const std::vector<std::string>& inputs);
int pack_one(const std::string& in, const std::string& out, const platform::archive::PackOptions& options);
int unpack_one(const std::string& in, const std::string& out);

}  // namespace zpack
