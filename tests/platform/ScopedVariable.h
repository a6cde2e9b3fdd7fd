// Sets an environment variable for one scope and puts back what was there before.
//
//     const ScopedVariable redirected("XDG_CONFIG_HOME", folder.native());
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace moorlane::testing {

class ScopedVariable {
  public:
    ScopedVariable(const char *name, const std::string &value) : name_(name) {
        if (const char *before = std::getenv(name)) {
            previous_ = before;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (previous_) {
            setenv(name_, previous_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

  private:
    const char *name_;
    std::optional<std::string> previous_;
};

} // namespace moorlane::testing
