#pragma once

// The Color page's LED preview as the window runs it: the animation's thread reads what the
// window last told it (whether the page is on screen, the DPI level in use, the LED mode last
// applied) from atomics, and asks for repaints through a callback that posts to the window.

#include <atomic>
#include <functional>

#include "skin/LedPreview.h"
#include "skin/ui/LedPreviewAnimation.h"

namespace trq::app {

class LedPreviewController {
  public:
    // `requestRepaint` runs on the preview's thread: it must only post to the window's
    // thread, never wait for it.
    explicit LedPreviewController(std::function<void()> requestRepaint);
    ~LedPreviewController();  // Stop()

    LedPreviewController(const LedPreviewController&) = delete;
    LedPreviewController& operator=(const LedPreviewController&) = delete;

    // Runs the preview while `pageShown` (the Color page can be seen), with the DPI level
    // and applied LED mode given; stops it otherwise. Window thread.
    void Update(bool pageShown, int dpiLevel, int appliedLedMode);
    // New inputs for a running preview (a DPI switch, an apply). Any thread.
    void SetInputs(int dpiLevel, int appliedLedMode);
    // Ends the preview and waits for its thread. Window thread.
    void Stop();

    bool Running() const { return animation_.Running(); }
    // The colour the paint shows.
    skin::LedPreview Shown() const { return animation_.Shown(); }

  private:
    std::atomic<bool> pageShown_{false};
    std::atomic<int> dpiLevel_{0};
    std::atomic<int> ledMode_{0};
    skinui::LedPreviewAnimation animation_;  // last: its thread reads the atomics above
};

}  // namespace trq::app
