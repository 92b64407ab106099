// The surface library's numbered messages, read once from "msgfile.qlb",
// and the two number-to-text conversions used in them.
#pragma once

#include <cstddef>

// The highest message number the library prints.
constexpr int LF_MSG_HIGHEST = 1564;

// Finds "msgfile.qlb" in the support folder, reads it and builds the table;
// false, after printing why, when it cannot or when the file holds no
// message LF_MSG_HIGHEST.
bool lf_msg_load();
// Builds the table from a file's bytes (what lf_msg_load does once it has
// read them); false when the bytes hold no usable table.
bool lf_msg_parse(const char* bytes, size_t size);
void lf_msg_free();
// The message `number`; a number outside the table gives message 0, and
// without a table every message is " ".
const char* lf_msg(int number);
int lf_msg_count();
// Prints the out-of-memory message (196); answers what the printing does.
int lf_no_memory();
// Shortest plain text of a value: "0", "%g" for magnitudes of 1,000,000 or
// more or below 0.001, else "%f" without trailing zeros and point. The last
// eight results of each stay valid.
const char* lf_num_text_g(double value);
// The same with "%f" only.
const char* lf_num_text_f(double value);
