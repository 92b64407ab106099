// Message boxes for tests: each box shown is recorded, and answered with the
// next of the queued answers (a chosen answer once the queue is empty).
#pragma once

#include "platform/base/MessageBox.h"

#include <deque>
#include <functional>
#include <vector>

class ScriptedMessageBoxes {
public:
    struct Box {
        CString text;
        CString caption;
        UINT style = 0; // the buttons, and which one the box opens on
    };

    ScriptedMessageBoxes() = default;
    ~ScriptedMessageBoxes() { Restore(); }
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    // Takes the place of the message-box handler until Restore.
    void Install(int whenEmpty)
    {
        Restore();
        m_previous = SetMessageBoxHandler([this, whenEmpty](HWND, const CString& text, const CString& caption, UINT style) {
            shown.push_back({ text, caption, style });
            if (onBox)
                onBox();
            if (answers.empty())
                return whenEmpty;
            int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        m_installed = true;
    }
    // Puts the handler back that Install found.
    void Restore()
    {
        if (m_installed)
            SetMessageBoxHandler(std::move(m_previous));
        m_installed = false;
    }

    std::vector<Box> shown;
    std::deque<int> answers;
    // Runs as each box is shown, before it is answered.
    std::function<void()> onBox;

private:
    MessageBoxHandler m_previous;
    bool m_installed = false;
};
