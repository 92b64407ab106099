#include "platform/base/NumberText.h"

#include "platform/base/CString.h"

#include <cmath>
#include <cstdio>
#include <cstring>

void DropSignOfZero(char* text)
{
    if (text == nullptr || std::strchr(text, '-') == nullptr || std::strpbrk(text, "123456789") != nullptr)
        return;
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in)
        if (*in != '-')
            *out++ = *in;
    *out = '\0';
}

void DropSignOfZero(CString& text)
{
    DropSignOfZero(text.GetBuffer());
    text.ReleaseBuffer();
}

bool TakeSignOfShownValue(CString& text)
{
    DropSignOfZero(text);
    if (text.IsEmpty() || text.GetAt(0) != '-')
        return false;
    text.Delete(0);
    return true;
}

double ShownValue(double value, int decimals)
{
    if (!std::isfinite(value) || value > 0.0)
        return value;
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : decimals, value);
    DropSignOfZero(text);
    return text[0] == '-' ? value : 0.0;
}

std::string FixedText(double value, int decimals)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : decimals, ShownValue(value, decimals));
    return text;
}
