/*
 * Feeds an LED preview animation from three atomics (page shown, applied LED mode, DPI level) that
 * its input callback reads; Update starts or stops the animation with the page's visibility.
 */
#include "app/LedPreviewController.h"

#include <utility>

namespace trq::app {

LedPreviewController::LedPreviewController(std::function<void()> requestRepaint)
    : animation_(
          [this] {
              // The callback reads the atomics afresh each time, so values stored later reach the
              // next frame without a restart.
              return skinui::LedPreviewInputs{pageShown_.load(), ledMode_.load(), dpiLevel_.load()};
          },
          std::move(requestRepaint)) {}

LedPreviewController::~LedPreviewController() {
    // Stops the animation while the fields its callback reads still exist.
    Stop();
}

void LedPreviewController::Update(bool pageShown, int dpiLevel, int appliedLedMode) {
    // Inputs are stored before pageShown_ and Start, so the first frame already sees them.
    SetInputs(dpiLevel, appliedLedMode);
    pageShown_.store(pageShown);
    if (pageShown) {
        animation_.Start();
    } else {
        animation_.Stop();
    }
}

void LedPreviewController::SetInputs(int dpiLevel, int appliedLedMode) {
    dpiLevel_.store(dpiLevel);
    ledMode_.store(appliedLedMode);
}

void LedPreviewController::Stop() {
    pageShown_.store(false);
    animation_.Stop();
}

}  // namespace trq::app
