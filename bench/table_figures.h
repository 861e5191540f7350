// What make bench's tables share: the quartiles of a row's timings, the load the machine was under
// and where the build keeps the demo's data.
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace table_figures {

struct Quartiles {
  double low, median, high;
};

inline Quartiles quartiles(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)]; };
  return {at(0.25), at(0.5), at(0.75)};
}

// The three load averages of /proc/loadavg, or "unknown".
inline std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one.empty() ? "unknown" : one + " " + five + " " + fifteen;
}

// The data folder of the build this program belongs to (bench/../data).
inline std::string build_data_dir() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "data").string();
}

}  // namespace table_figures
