// The library's prompts in the manner of a CAD command line, its file-name
// prompt and its line entities. The emulated host answers no prompt, so
// every prompt here ends as failed and no entity is made; the answer rules
// (lf_take_*) say what an answer would give and are what the prompts apply.
#pragma once

#include "surfaces/engine/lf_surf.h"

// Copies message 463 (cancelled) or 465 (error) into the status text.
void lf_prompt_status(int result);

int lf_ask_int(int kind, const char* keywords, const char* text, const char* defaultText, int* value,
    char* outText);
int lf_ask_real(int kind, const char* text, double* value);
int lf_ask_dist(int kind, const char* keywords, const char* text, const char* defaultText, double* value,
    char* outText);
int lf_ask_long(int kind, const char* text, long* value);
int lf_ask_text(const char* text, const char* keywords, const char* defaultText, char* outText);
int lf_ask_point(int kind, const char* keywords, const char* defaultKeyword, const lf_point* defaultPoint,
    char* outKeyword, lf_point* outPoint);
int lf_ask_window(lf_point* corner1, lf_point* corner2, const char* prompt);
int lf_ask_yes_no(const char* text, const char* defaultText, int* flag);

// The answer rules: `result` is the host's result code, `answer` and
// `keyword` what it handed back.
int lf_take_int(int result, int answer, const char* keyword, const char* defaultText, int* value, char* outText);
int lf_take_dist(int result, double answer, const char* keyword, const char* defaultText, double* value,
    char* outText);
int lf_take_long(int result, double answer, long* value);
int lf_take_yes_no(int result, const char* answer, const char* defaultText, int* flag);
// The command-line form of the file-name prompt: `name` (at least 256
// characters) is the current name, `answer` what was typed.
int lf_take_file_name(int result, const char* answer, char* name, const char* extension);

int lf_text_height(double* height, char* style);
// The file-name prompt: a file dialog when the host's FILEDIA is on, else
// the command line. 0 with the chosen name in `name`, or -1.
int GetFileName(char* name, const char* extension, const char* prompt, int flags);
int lf_line(const lf_point* from, const lf_point* to);
