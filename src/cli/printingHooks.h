// The tool's view of the system's messages: they go to stderr.
#pragma once

#include <cstdio>
#include <string>

#include "platform/viewHooks.h"

namespace duzidu::cli {

struct PrintingHooks : ViewHooks {
  void showError(int, const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
};

}  // namespace duzidu::cli
