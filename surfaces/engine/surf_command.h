// The library's whole-surface operations, run through one table-driven
// entry. This system uses one row: COPy, which copies a surface under
// another name or into the working slot ".".
#pragma once

// One row of the command table: keyword (capitals mark the abbreviation),
// operation code, operand kind, display name.
struct lf_command_row {
    const char* keyword;
    char op;
    int operand;
    const char* display;
};

// The row index of COPy.
constexpr int LF_CMD_COPY = 30;

// The table row `index`, or null when the row is not part of this system.
const lf_command_row* surf_command_row(int index);
// Runs table row `index` on `first` (the source) and `second` (the target,
// asked for when null). 0, a prompt status, or the number of the message
// reported.
int surf_command(int index, const char* first, int read_ask, const char* second, double number);
// As COPy of "." to `name`, but the working slot's content is moved there,
// not copied: the slot is left empty. For a caller that empties the slot
// next anyway (a million points would be copied only to be freed).
int surf_command_take_root(const char* name);
