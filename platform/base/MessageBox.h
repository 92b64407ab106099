// The one way plain code puts a message box on the screen. The window layer
// installs the handler that shows a real box; until one is installed (and in
// tests that install a recorder) the text goes to standard error and the box
// answers as if its first button had been pressed.
#pragma once

#include "CString.h"

#include <functional>
#include <vector>

using MessageBoxHandler
    = std::function<int(HWND owner, const CString& text, const CString& caption, UINT style)>;
using BeepHandler = std::function<void(UINT type)>;

// Returns the previous handler so that a test can put it back.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
// The box a person sees: the window layer installs its own, and the
// application puts its message box in its place. A handler set above (a
// test's script or recorder) answers before it; without either the text
// goes to standard error. Returns the previous presenter.
MessageBoxHandler SetMessageBoxPresenter(MessageBoxHandler presenter);
// True when boxes reach a person: a presenter is installed and no handler
// answers in its place.
bool IsMessageBoxPresented();
BeepHandler SetBeepHandler(BeepHandler handler);

int PlatformMessageBox(HWND owner, const CString& text, const CString& caption, UINT style);
void PlatformBeep(UINT type);

// While one lives, boxes are kept rather than shown, each answered by its
// default button: a step that repeats by itself (a point recorded every
// epoch) gathers what went wrong and says it in one message of its own.
// The handler before it answers again once it is gone.
class MessageBoxCollector {
public:
    struct Said {
        CString caption;
        CString text;
    };
    MessageBoxCollector();
    ~MessageBoxCollector();
    MessageBoxCollector(const MessageBoxCollector&) = delete;
    MessageBoxCollector& operator=(const MessageBoxCollector&) = delete;

    const std::vector<Said>& GetSaid() const { return m_said; }

private:
    MessageBoxHandler m_previous;
    std::vector<Said> m_said;
};
