/*
 * Reads the wall clock, or a fixed moment in its place, and turns it into local calendar fields
 * and text. g_fixedNow is the shared state: CurrentTime and GetLocalTime both look at it first,
 * while GetTickCount runs on the steady clock and is not affected. The formatters work on the
 * fields they are given and do not read the clock.
 */
#include "DateTime.h"

#include <chrono>

namespace {

// Zero means the real clock, so the epoch second itself cannot be fixed.
std::time_t g_fixedNow = 0;

} // namespace

void SetClockOverride(std::time_t now) { g_fixedNow = now; }

std::time_t CurrentTime() { return g_fixedNow != 0 ? g_fixedNow : std::time(nullptr); }

void GetLocalTime(SYSTEMTIME* out)
{
    if (out == nullptr)
        return;
    // Stays 0 under a fixed clock, so repeated readings are identical.
    int millis = 0;
    std::time_t now = g_fixedNow;
    if (now == 0) {
        auto tp = std::chrono::system_clock::now();
        now = std::chrono::system_clock::to_time_t(tp);
        millis = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(tp.time_since_epoch()).count() % 1000);
    }
    *out = LocalSystemTime(now);
    out->wMilliseconds = static_cast<WORD>(millis);
}

SYSTEMTIME LocalSystemTime(std::time_t moment)
{
    SYSTEMTIME out {};
    std::tm tm {};
    if (localtime_r(&moment, &tm) == nullptr)
        return out;
    out.wYear = static_cast<WORD>(tm.tm_year + 1900);
    // std::tm counts months from 0 and, above, years from 1900.
    out.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    out.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    out.wDay = static_cast<WORD>(tm.tm_mday);
    out.wHour = static_cast<WORD>(tm.tm_hour);
    out.wMinute = static_cast<WORD>(tm.tm_min);
    out.wSecond = static_cast<WORD>(tm.tm_sec);
    return out;
}

DWORD GetTickCount()
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

CString FormatLocaleDate(const SYSTEMTIME& t)
{
    CString s;
    s.Format("%u/%u/%04u", t.wMonth, t.wDay, t.wYear);
    return s;
}

CString FormatLocaleTime(const SYSTEMTIME& t)
{
    // Hours 0 and 12 both show as 12, and 13 shows as 1 PM.
    unsigned hour12 = t.wHour % 12 == 0 ? 12u : t.wHour % 12u;
    CString s;
    s.Format("%u:%02u:%02u %s", hour12, t.wMinute, t.wSecond, t.wHour < 12 ? "AM" : "PM");
    return s;
}

CString FormatIsoLocal(const SYSTEMTIME& t)
{
    CString s;
    s.Format("%04u-%02u-%02uT%02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return s;
}
