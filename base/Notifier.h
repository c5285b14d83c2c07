#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trq::base {

// Shows the user a message box with an OK button (the window) or prints it (the tool).
// Core code reports user-facing messages through this so tests can see them.
class Notifier {
  public:
    virtual ~Notifier() = default;
    virtual void ShowMessage(std::string_view text) = 0;
};

// Drops every message; for callers that have already reported the error another way.
class SilentNotifier final : public Notifier {
  public:
    void ShowMessage(std::string_view) override {}
};

// Keeps messages to tell later: after a lock is released (a message box waiting for its OK
// must not keep every other writer waiting), or in their place among other steps.
class HeldMessages final : public Notifier {
  public:
    void ShowMessage(std::string_view text) override { messages_.emplace_back(text); }
    // Tells every kept message to `notifier`, in order, and forgets them.
    void TellTo(Notifier& notifier) {
        for (const std::string& message : std::exchange(messages_, {})) {
            notifier.ShowMessage(message);
        }
    }

  private:
    std::vector<std::string> messages_;
};

}  // namespace trq::base
