/*
 * Turns doubles into the library's number texts, keeps and prints error reports, and runs big jobs
 * over several threads. The text functions write into the caller's buffer, whose size they assume,
 * so lf_real_string supplies its own 32 bytes for lf_real_text. lf_error_report leaves its texts
 * in the shared lf_state, while lf_side_by_side keeps its shared state on the caller's stack and
 * joins its helpers before it returns.
 */
#include "surfaces/engine/lf_util.h"

#include "platform/base/NumberText.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
#include <sys/mman.h>

namespace {

constexpr int kUtilTextSize = 340;
constexpr int kUtilDecimalsMost = 40;

int lf_clamp_decimals(int decimals)
{
    // A count of 50 becomes 40 and -3 becomes 0, so a negative precision never reaches printf,
    // which would take it as no precision at all.
    return decimals < 0 ? 0 : (decimals > kUtilDecimalsMost ? kUtilDecimalsMost : decimals);
}

} // namespace

void lf_fixed_text(char* text, double value, int decimals)
{
    if (text == nullptr)
        return;
    const std::string shown = FixedText(value, lf_clamp_decimals(decimals));
    std::snprintf(text, kUtilTextSize, "%s", shown.c_str());
}

void lf_exp_text(char* text, double value, int decimals)
{
    if (text == nullptr)
        return;
    std::snprintf(text, kUtilTextSize, "%.*e", lf_clamp_decimals(decimals), value);
    DropSignOfZero(text);
}

void lf_real_text(char* text, double value)
{
    if (text == nullptr)
        return;
    constexpr int size = 32;
    if (value == 0.0) {
        std::snprintf(text, size, "%s", FixedText(value, 0).c_str());
        return;
    }
    const double magnitude = std::fabs(value);
    // In this range 0.5 is first printed as 0.50000000000000 and then cut back to 0.5. The cut
    // stops at the point, so 5 ends as "5.".
    if (magnitude >= 0.00001 && magnitude < 1000000.0) {
        std::snprintf(text, size, "%.*f", 14, value);
        if (std::strchr(text, '.') != nullptr) {
            size_t length = std::strlen(text);
            while (length > 0 && text[length - 1] == '0')
                text[--length] = '\0';
        }
        return;
    }
    std::snprintf(text, size, "%.*e", 14, value);
    const char* e = std::strchr(text, 'e');
    if (e == nullptr)
        return; // inf or nan: nothing to shorten
    // Counts the zeros that end the mantissa. For 1500000 the text 1.50000000000000e+06 has 13 of
    // them, so the second print uses 14 - 13 = 1 decimal and gives 1.5e+06.
    int zeros = 0;
    for (const char* p = e - 1; p > text && *p == '0' && zeros < 14; --p)
        ++zeros;
    std::snprintf(text, size, "%.*e", 14 - zeros, value);
}

std::string lf_real_string(double value)
{
    char text[32];
    lf_real_text(text, value);
    return text;
}

int lf_strdup(char** out, const char* text)
{
    if (out == nullptr)
        return 1;
    if (text == nullptr) {
        *out = nullptr;
        return 0;
    }
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(length));
    if (copy == nullptr) {
        lf_error_report(lf_msg(740), nullptr);
        return 1;
    }
    std::memcpy(copy, text, length);
    *out = copy;
    return 0;
}

void lf_error_report(const char* heading, const char* detail)
{
    if (lf_opt.oem == 1)
        return;
    lf_state.error_heading = heading != nullptr ? heading : "";
    lf_state.error_detail = detail != nullptr ? detail : "";
    if (lf_state.lf_filedia != 0) {
        lf_dialog_not_carried();
        return;
    }
    for (const char* text : { heading, detail })
        if (text != nullptr)
            cad_printf("\n%.70s", text);
}

void lf_layer_names()
{
    for (int i = 0; i < 4; ++i) {
        char* name = lf_state.layer_names[i];
        // strncpy adds no terminator when the message fills all 31 characters, so the last byte is
        // set by hand before strlen runs.
        std::strncpy(name, lf_msg(1193 + i), 31);
        name[31] = '\0';
        size_t length = std::strlen(name);
        while (length > 0 && name[length - 1] == ' ')
            name[--length] = '\0';
    }
}

std::string get_DWGPREFIX()
{
    return std::string();
}

int lf_dialog_not_carried()
{
    return -1;
}

void lf_huge_pages(void* block, size_t bytes)
{
    constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    if (block == nullptr || bytes < 2 * kHugePage)
        return;
    // Rounds the start up and the end down to 2 MB borders, so memory next to the block is never
    // included. A 5 MB block at 3 MB gives the stretch from 4 MB to 8 MB.
    const uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (end > first)
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

size_t lf_work_threads()
{
    // hardware_concurrency may answer 0 when the count is unknown; the clamp turns that into one
    // thread.
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
}

void lf_side_by_side(size_t count, size_t threads, const std::function<void(size_t)>& task)
{
    std::atomic<size_t> next { 0 };
    std::mutex failed_lock;
    std::exception_ptr failed;
    auto work = [&] {
        try {
            for (size_t i; (i = next.fetch_add(1)) < count;)
                task(i);
        } catch (...) {
            // Pushing the counter to the end stops further indexes from being handed out; tasks
            // already running finish. Only the first exception is kept.
            next = count;
            std::lock_guard<std::mutex> lock(failed_lock);
            if (failed == nullptr)
                failed = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    // Starts at 1 because the caller works too: 8 threads for 3 tasks start 2 helpers.
    for (size_t t = 1; t < std::min(threads, count); ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // No more threads to be had: the ones started do the rest.
            break;
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    // After the joins no helper can still write `failed`, so it is read without the lock.
    if (failed != nullptr)
        std::rethrow_exception(failed);
}
