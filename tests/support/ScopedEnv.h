/*
 * Sets or unsets one environment variable for a scope, and restores the earlier value or absence
 * when the object is destroyed.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace trq::test {

// Sets an environment variable (nullopt: unsets it) for the object's life.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        // If the variable was unset, old_ stays nullopt, so the destructor unsets it again.
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

    // Only the pointer is stored, so the caller's name string must outlive the object.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace trq::test
