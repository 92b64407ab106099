// Small services the surface library's parts share: numbers as text, text
// copies, the error report, the cross-section layer names, the rule for
// the library's own dialogs, which this system does not have, huge pages
// for big arrays, and work shared among the machine's threads.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// "%.*f" and "%.*e" of `value` (a negative count of decimals counts as 0)
// into `text`, which holds at least 340 characters.
void lf_fixed_text(char* text, double value, int decimals);
void lf_exp_text(char* text, double value, int decimals);
// The library's number text of reals, into a text of at least 32
// characters: "0" for 0; 14 fixed decimals without their trailing zeros
// (the point stays: 5 is "5.") for magnitudes from 0.00001 below 1000000;
// else the exponent form with the fewest decimals that keep the digits of
// its 14-decimal mantissa.
void lf_real_text(char* text, double value);
std::string lf_real_string(double value);
// A heap copy of `text` into *out (null for null); 0, or 1 after reporting
// message 740 when memory runs out, or for a null `out`.
int lf_strdup(char** out, const char* text);
// The library's error report: kept for the report dialog; printed when the
// host's file dialogs are off; nothing when `oem` is 1.
void lf_error_report(const char* heading, const char* detail);
// Names the four cross-section graph layers from messages 1193 to 1196.
void lf_layer_names();
// The host's drawing folder: the emulated host has none.
std::string get_DWGPREFIX();
// Every one of the library's own dialogs answers "cancelled" at once.
int lf_dialog_not_carried();
// Asks for the larger part of a big array (whole 2 MB stretches of it) to be
// given in huge pages when the system gives them on request. Each page the
// process touches for the first time costs a fault; a million points'
// arrays of tens of MB cost tens of thousands of them, where huge pages cost
// one a 2 MB. Harmless where the system has no such pages; call it before
// the array is written.
void lf_huge_pages(void* block, size_t bytes);
// Reserves room for `count` items in `items`, asked for in huge pages.
template <class Item>
void lf_reserve_huge(std::vector<Item>& items, size_t count)
{
    items.reserve(count);
    lf_huge_pages(items.data(), items.capacity() * sizeof(Item));
}

// The threads a large piece of the library's work is shared among: the
// machine's, at most 8.
size_t lf_work_threads();
// Calls `task(i)` for each i below `count`, on up to `threads` threads
// (the calling one among them), each taking the next i as it finishes one;
// the tasks must touch nothing another may touch. What a task throws
// (running out of memory) is thrown here once every thread has stopped.
void lf_side_by_side(size_t count, size_t threads, const std::function<void(size_t)>& task);
