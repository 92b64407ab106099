/*
 * Routes each message box to the first taker: the installed handler, else the presenter, else
 * standard error with the style's default button as the answer. The callbacks live in process-wide
 * slots whose setters hand back the old value, so that a caller can restore it.
 * MessageBoxCollector relies on that swap to stand in as the handler for its lifetime.
 */
#include "MessageBox.h"

#include "TextCodec.h"

#include <cstdio>
#include <initializer_list>

namespace {

MessageBoxHandler& BoxHandler()
{
    static MessageBoxHandler handler;
    return handler;
}

MessageBoxHandler& BoxPresenter()
{
    static MessageBoxHandler presenter;
    return presenter;
}

BeepHandler& Beeper()
{
    static BeepHandler handler;
    return handler;
}

// The answer Enter gives: the box's default button (the first unless the
// style names another), so that a box nobody sees keeps what a question
// opening on its keeping answer keeps.
int DefaultButton(UINT style)
{
    // Bits 8 to 11 hold the default button's index: MB_YESNO with 0x100 gives 1, hence IDNO. An
    // index past the list, such as 0x200 with MB_YESNO, falls back to the first button.
    const unsigned index = (style & 0xF00) >> 8;
    auto pick = [index](std::initializer_list<int> buttons) {
        return index < buttons.size() ? *(buttons.begin() + index) : *buttons.begin();
    };
    switch (style & 0xF) {
    case MB_OKCANCEL: return pick({ IDOK, IDCANCEL });
    case MB_YESNO: return pick({ IDYES, IDNO });
    case MB_YESNOCANCEL: return pick({ IDYES, IDNO, IDCANCEL });
    default: return IDOK;
    }
}

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    auto old = std::move(BoxHandler());
    // The moved-from slot holds an unspecified value until this assignment.
    BoxHandler() = std::move(handler);
    return old;
}

MessageBoxHandler SetMessageBoxPresenter(MessageBoxHandler presenter)
{
    auto old = std::move(BoxPresenter());
    BoxPresenter() = std::move(presenter);
    return old;
}

bool IsMessageBoxPresented()
{
    return !BoxHandler() && BoxPresenter();
}

BeepHandler SetBeepHandler(BeepHandler handler)
{
    auto old = std::move(Beeper());
    Beeper() = std::move(handler);
    return old;
}

int PlatformMessageBox(HWND owner, const CString& text, const CString& caption, UINT style)
{
    if (BoxHandler())
        return BoxHandler()(owner, text, caption, style);
    if (BoxPresenter())
        return BoxPresenter()(owner, text, caption, style);
    std::fprintf(stderr, "[%s] %s\n", Cp1252ToUtf8(caption.str()).c_str(), Cp1252ToUtf8(text.str()).c_str());
    return DefaultButton(style);
}

void PlatformBeep(UINT type)
{
    if (Beeper())
        Beeper()(type);
}

MessageBoxCollector::MessageBoxCollector()
{
    m_previous = SetMessageBoxHandler([this](HWND, const CString& text, const CString& caption, UINT style) {
        m_said.push_back({ caption, text });
        return DefaultButton(style);
    });
}

// Puts back the handler found at construction, so nested collectors must end in reverse order;
// otherwise the lambda of one already gone would be installed again.
MessageBoxCollector::~MessageBoxCollector() { SetMessageBoxHandler(std::move(m_previous)); }
