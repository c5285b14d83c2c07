#pragma once

// The one request to end the program that comes from outside it (a termination signal):
// from any thread, at any moment, carried out once. Once it is made, the dialogs waiting
// for the user are closed and no new message box opens (its text goes to stderr), so
// nothing holds the way out until OK is clicked; the start-up ends at its next step.

namespace trq::app {

class StopRequest {
  public:
    // Records the request and, once the application object is there, wakes the window
    // thread, where `onWindowThread` runs. Any thread; only the first call acts. A request
    // made earlier is only recorded: the start-up looks at it.
    static void Request(void (*onWindowThread)());
    static bool Requested();

    // Whether the application object exists (set by its owner after making it and before
    // destroying it), so Request may queue work to it.
    static void SetApplicationExists(bool exists);

    // Window thread: ends every modal dialog (message boxes, the about box, file dialogs)
    // as if it was cancelled.
    static void CloseDialogs();

    // Tests only: forget a request, for the next case of a table.
    static void ResetForTest();
};

}  // namespace trq::app
