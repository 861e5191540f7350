// A part runner with any number of lanes that runs a run's parts one after another, last part
// first: a frame drawn through it shows that ownership of rows, not timing, keeps the bytes.
#pragma once

#include "platform/part_runner.h"

namespace test_support {

class LanesInTurn final : public platform::PartRunner {
 public:
  explicit LanesInTurn(int lanes) : lanes_(lanes) {}
  int lanes() const override { return lanes_; }
  void run(int parts, Task task, void* context) override {
    for (int part = parts - 1; part >= 0; --part) task(context, part);
  }

 private:
  int lanes_;
};

}  // namespace test_support
