#pragma once

// Messages to the user as OK message boxes captioned with the program's name.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "base/Language.h"
#include "base/Notifier.h"

namespace trq::app {

class MessageBoxNotifier final : public base::Notifier {
  public:
    // The boxes are owned by `window` once it is set (centred on it), else free-standing.
    void SetWindow(QWidget* window) { window_ = window; }
    // Where the boxes learn the interface language for their buttons (English until set).
    // Called by the thread that tells the message, so it must be safe on any thread.
    void SetLanguage(std::function<base::Language()> language) { language_ = std::move(language); }

    // Modal on the window thread. From another thread the box is queued to the window
    // thread and this returns at once: a worker never waits for the user. Once a stop is
    // requested (StopRequest) the text goes to stderr instead, and an open box is closed.
    void ShowMessage(std::string_view text) override;

  private:
    QPointer<QWidget> window_;
    std::function<base::Language()> language_;
};

}  // namespace trq::app
