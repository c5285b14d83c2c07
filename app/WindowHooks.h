#pragma once

// The places where the window hands over to pieces that come later: the Advanced page's
// macro controls and actions, the button slots' function menus and the profile file
// dialogs. The window calls them at the moments the click rules name; until those pieces
// exist the defaults below do nothing, so the clicks are accepted and ignored.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/Language.h"
#include "skin/ClickDispatch.h"
#include "skin/SkinLayout.h"
#include "skin/StatusLine.h"

class QWidget;

namespace trq::app {

// The macro page (Advanced page): its four child controls and the actions of advanced
// items 0..6.
// Tells the window's status line that an action was done (an export, a save).
using DoneTeller = std::function<void(const skin::StatusNote&)>;

class MacroPageHooks {
  public:
    virtual ~MacroPageHooks() = default;

    // Set by the window: exporting the macros and saving the macro settings are told there
    // when they worked.
    virtual void SetDoneTeller(DoneTeller /*tell*/) {}

    // Entering the Advanced page: make the repeat-count edit, the name edit, the macro name
    // list and the step list on the window, placed on the layouts' areas.
    virtual void CreateControls(QWidget& /*window*/, const skin::SkinLayouts& /*layouts*/) {}
    // Leaving it: destroy them (repeat count, name, name list, step list).
    virtual void DestroyControls() {}
    // Refill the name list from the user macros (entering the page).
    virtual void RefreshMacroNameList() {}
    // The core's Macros notice, whoever changed the macros (the page, the tool, a language
    // switch, a reset): the page shows them as they are now, and a recording the core ended
    // gives the keyboard back.
    virtual void MacrosChanged() {}
    // (Re)build the step list's context menu in the language (start-up and every language
    // switch, before the tray menu).
    virtual void LoadContextMenu(base::Language /*language*/) {}
    // Import, export, new, delete, record/stop, save, repeat mode (ImportMacros ..
    // ToggleRepeatMode).
    virtual void Act(skin::PressKind /*kind*/) {}

    // What the page's painting shows of the recorder and the step list.
    virtual bool Recording() const { return false; }
    virtual int PressCount() const { return 0; }
    virtual int ReleaseCount() const { return 0; }
};

// The function menu of a button slot (Main page items 25..31).
class FunctionMenuHooks {
  public:
    virtual ~FunctionMenuHooks() = default;
    virtual bool IsOpen() const { return false; }
    // Closes the menu and its sub-menu, if open; the window calls it when it hides, is
    // minimised, changes page or language, or ends.
    virtual void Close() {}
    // `slot` 0..6 of `window`; `layouts` are the window's and stay valid while the menu is
    // open (a language switch closes it first).
    virtual void Open(QWidget& /*window*/, const skin::SkinLayouts& /*layouts*/, int /*slot*/) {}
    // First thing in every paint of the window: a choice in the sub-menu closes the function
    // menu there.
    virtual void BeforeWindowPaint() {}
};

// Profile files (Main page items 14, 15).
class ProfileFileHooks {
  public:
    virtual ~ProfileFileHooks() = default;
    // Set by the window: an export that worked is told there.
    virtual void SetDoneTeller(DoneTeller /*tell*/) {}
    virtual void ImportProfile() {}
    virtual void ExportProfile() {}
};

struct WindowHooks {
    std::unique_ptr<MacroPageHooks> macroPage = std::make_unique<MacroPageHooks>();
    std::unique_ptr<FunctionMenuHooks> functionMenus = std::make_unique<FunctionMenuHooks>();
    std::unique_ptr<ProfileFileHooks> profileFiles = std::make_unique<ProfileFileHooks>();
};

}  // namespace trq::app
