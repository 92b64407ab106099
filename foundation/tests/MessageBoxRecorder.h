// Records the message boxes and beeps that code under test would show,
// answering every box with a chosen button. Puts the previous handlers back
// when it goes.
#pragma once

#include "platform/base/MessageBox.h"

#include <vector>

struct RecordedBox {
    HWND owner;
    CString text;
    CString caption;
    UINT style;
};

class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int answer = IDOK)
    {
        m_oldBox = SetMessageBoxHandler(
            [this, answer](HWND owner, const CString& text, const CString& caption, UINT style) {
                boxes.push_back({ owner, text, caption, style });
                return answer;
            });
        m_oldBeep = SetBeepHandler([this](UINT type) { beeps.push_back(type); });
    }
    ~MessageBoxRecorder()
    {
        SetMessageBoxHandler(std::move(m_oldBox));
        SetBeepHandler(std::move(m_oldBeep));
    }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<RecordedBox> boxes;
    std::vector<UINT> beeps;

private:
    MessageBoxHandler m_oldBox;
    BeepHandler m_oldBeep;
};
