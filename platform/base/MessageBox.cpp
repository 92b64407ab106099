#include "MessageBox.h"

#include "TextCodec.h"

#include <cstdio>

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

int FirstButton(UINT style)
{
    switch (style & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    default:
        return IDOK;
    }
}

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    auto old = std::move(BoxHandler());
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
    return FirstButton(style);
}

void PlatformBeep(UINT type)
{
    if (Beeper())
        Beeper()(type);
}
