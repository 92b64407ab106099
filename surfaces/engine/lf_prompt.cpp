/*
 * Asks the user for numbers, points, windows, keywords and file names, and turns the host's result
 * codes into the library's own. The asking routines set the input flags, show the prompt with its
 * default and, for several kinds of value, hand the result to a matching lf_take routine, which
 * can also be called with a result obtained elsewhere. The value prompts answer 0 when settled and
 * 1 when cancelled or failed, after noting the reason in lf_state.prompt_status; -1 stands for a
 * keyword, or for no name from the file prompts.
 */
#include "surfaces/engine/lf_prompt.h"

#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_util.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr size_t kPromptText = 133;
constexpr size_t kFileNameSize = 256;

// The lead becomes part of the format string, while the text and the default are plain arguments.
// "Columns" with default "10" reads "Columns <10>: ".
std::string prompt_with_default(const char* lead, const char* text, const char* defaultText)
{
    if (defaultText != nullptr && defaultText[0] != '\0')
        return lf_format((std::string(lead) + "%s <%s>: ").c_str(), text, defaultText);
    return lf_format((std::string(lead) + "%s: ").c_str(), text);
}

// Without a default the extra 1 makes initget refuse a bare Enter, as there would be nothing to
// take. The flags are added, not ORed, so a `kind` that already holds 1 would carry into the next
// bit.
int prompt_flags(int kind, const char* defaultText)
{
    return kind + (defaultText != nullptr && defaultText[0] != '\0' ? 256 : 257);
}

void copy_text(char* out, const char* text)
{
    if (out == nullptr)
        return;
    // Every answer buffer holds kPromptText bytes, as the prompts' own do.
    const char* source = text != nullptr ? text : "";
    // Text is cut at 132 characters so that the terminator still fits.
    const size_t length = strnlen(source, kPromptText - 1);
    std::memcpy(out, source, length);
    out[length] = '\0';
}

bool is_auto(const char* text)
{
    return text != nullptr && strcasecmp(text, "Auto") == 0;
}

// The integer and distance prompts' rule: a typed value, Enter for the
// default, or the keyword "Auto" (typed, or the default) for 0.
template <class T>
int take_number(int result, T answer, const char* answerText, const char* keyword, const char* defaultText,
    T* value, char* outText)
{
    if (result == RTNORM) {
        *value = answer;
        copy_text(outText, answerText);
        return 0;
    }
    // The default text is not parsed: on Enter `*value` stays as it came in, except that "Auto"
    // makes it 0. The caller must therefore set `*value` to match the default before asking.
    if (result == RTNONE) {
        copy_text(outText, defaultText);
        if (is_auto(defaultText))
            *value = 0;
        return 0;
    }
    // A keyword other than "Auto" is left to the caller, with the value untouched.
    if (result == RTKWORD) {
        if (!is_auto(keyword))
            return -1;
        *value = 0;
        return 0;
    }
    lf_prompt_status(result);
    return 1;
}

// Empty report routine of the file-name prompt: nothing is shown.
void file_name_report(const char*)
{
}

} // namespace

// Only a cancel or an error replaces the status text; other codes leave the previous one standing.
void lf_prompt_status(int result)
{
    const int message = result == RTCAN ? 463 : result == RTERROR ? 465 : -1;
    if (message < 0)
        return;
    // strncpy writes no terminator when the message fills the space, hence the zero set after it.
    std::strncpy(lf_state.prompt_status, lf_msg(message), sizeof lf_state.prompt_status - 1);
    lf_state.prompt_status[sizeof lf_state.prompt_status - 1] = '\0';
}

int lf_take_int(int result, int answer, const char* keyword, const char* defaultText, int* value, char* outText)
{
    char answerText[16];
    std::snprintf(answerText, sizeof answerText, "%d", answer);
    return take_number(result, answer, answerText, keyword, defaultText, value, outText);
}

int lf_ask_int(int kind, const char* keywords, const char* text, const char* defaultText, int* value,
    char* outText)
{
    cad_initget(prompt_flags(kind, defaultText), keywords);
    int answer = 0;
    const int result = cad_getint(prompt_with_default("", text, defaultText).c_str(), &answer);
    char keyword[kPromptText] = "";
    if (result == RTKWORD)
        cad_getinput(keyword);
    return lf_take_int(result, answer, keyword, defaultText, value, outText);
}

// The current `*value` is the default, so it must be set on entry. The prompt may show it rounded,
// 1234567.8 as 1.23457e+06, but Enter keeps the full value.
int lf_ask_real(int kind, const char* text, double* value)
{
    cad_initget(kind + 256, nullptr);
    double answer = *value;
    const int result = cad_getreal(prompt_with_default("", text, lf_num_text_g(*value)).c_str(), &answer);
    if (result == RTNORM)
        *value = answer;
    if (result == RTNORM || result == RTNONE)
        return 0;
    lf_prompt_status(result);
    return 1;
}

int lf_take_dist(int result, double answer, const char* keyword, const char* defaultText, double* value,
    char* outText)
{
    return take_number(result, answer, lf_num_text_g(answer), keyword, defaultText, value, outText);
}

int lf_ask_dist(int kind, const char* keywords, const char* text, const char* defaultText, double* value,
    char* outText)
{
    cad_initget(prompt_flags(kind, defaultText), keywords);
    double answer = 0.0;
    const int result = cad_getdist(nullptr, prompt_with_default("", text, defaultText).c_str(), &answer);
    char keyword[kPromptText] = "";
    if (result == RTKWORD)
        cad_getinput(keyword);
    return lf_take_dist(result, answer, keyword, defaultText, value, outText);
}

int lf_take_long(int result, double answer, long* value)
{
    // The answer arrives as a real, so it is clamped to the 32-bit range and then cut towards
    // zero: 3000000000 gives 2147483647 and -2.9 gives -2.
    if (result == RTNORM) {
        *value = answer > 2147483647.0 ? 2147483647L : (answer < -2147483648.0 ? -2147483647L - 1 : static_cast<long>(answer));
        return 0;
    }
    if (result == RTNONE)
        return 0;
    lf_prompt_status(result);
    return 1;
}

int lf_ask_long(int kind, const char* text, long* value)
{
    cad_initget(kind + 256, nullptr);
    double answer = 0.0;
    const int result = cad_getreal(lf_format("%s <%ld>: ", text, *value).c_str(), &answer);
    return lf_take_long(result, answer, value);
}

int lf_ask_text(const char* text, const char* keywords, const char* defaultText, char* outText)
{
    cad_initget(prompt_flags(0, defaultText), keywords);
    char answer[kPromptText] = "";
    const int result = cad_getkword(prompt_with_default("\n", text, defaultText).c_str(), answer);
    // The default is copied after a cancel too, so the return code, not the text, tells whether
    // the user answered.
    copy_text(outText, result == RTNORM ? answer : defaultText);
    if (result == RTNORM || result == RTNONE)
        return 0;
    lf_prompt_status(result);
    return 1;
}

// Answers 0 with a point, -1 with a keyword and 1 on failure. `defaultPoint` is read for a typed
// keyword, and for Enter when there is no default keyword; Enter on a default keyword leaves
// `*outPoint` alone.
int lf_ask_point(int kind, const char* keywords, const char* defaultKeyword, const lf_point* defaultPoint,
    char* outKeyword, lf_point* outPoint)
{
    cad_initget(prompt_flags(kind, defaultKeyword), keywords);
    double answer[3] = { 0.0, 0.0, 0.0 };
    const int result = cad_getpoint(nullptr, keywords, answer);
    if (result == RTKWORD) {
        *outPoint = *defaultPoint;
        if (outKeyword != nullptr)
            cad_getinput(outKeyword);
        return -1;
    }
    if (result == RTNONE) {
        if (defaultKeyword == nullptr || defaultKeyword[0] == '\0') {
            *outPoint = *defaultPoint;
            return 0;
        }
        // Enter takes the default keyword: its capital letters are the
        // part that must be typed.
        if (outKeyword != nullptr) {
            // "Max" gives "M", the letter lf_ask_window looks for; a default that starts in lower
            // case gives an empty keyword.
            size_t n = 0;
            while (defaultKeyword[n] >= 'A' && defaultKeyword[n] <= 'Z' && n + 1 < kPromptText) {
                outKeyword[n] = defaultKeyword[n];
                ++n;
            }
            outKeyword[n] = '\0';
        }
        return -1;
    }
    if (result == RTNORM) {
        *outPoint = { answer[0], answer[1], answer[2] };
        return 0;
    }
    lf_prompt_status(result);
    return 1;
}

int lf_ask_window(lf_point* corner1, lf_point* corner2, const char* prompt)
{
    cad_prompt(prompt);
    char keyword[kPromptText] = "";
    // The first corner is held here until the second is known, so a cancel at either question
    // leaves the caller's window unchanged.
    lf_point first = *corner1;
    const int asked = lf_ask_point(0, lf_msg(460), "Max", corner1, keyword, &first);
    if (asked == -1 && (keyword[0] == 'M' || keyword[0] == 'm')) {
        *corner1 = { 0.0, 0.0, 0.0 };
        *corner2 = { 0.0, 0.0, 0.0 };
        return -1;
    }
    if (asked != 0)
        return asked;
    double base[3] = { first.x, first.y, first.z };
    double other[3] = { corner2->x, corner2->y, corner2->z };
    const int result = cad_getcorner(base, lf_msg(461), other);
    if (result != RTNORM) {
        lf_prompt_status(result);
        return 1;
    }
    *corner1 = first;
    *corner2 = { other[0], other[1], other[2] };
    return 0;
}

// Whatever differs from message 394, ignoring case, counts as no, so the default must be worded as
// in the message table. A cancel leaves `*flag` as it was.
int lf_take_yes_no(int result, const char* answer, const char* defaultText, int* flag)
{
    if (result == RTNONE)
        answer = defaultText;
    else if (result != RTNORM) {
        lf_prompt_status(result);
        return 1;
    }
    *flag = answer != nullptr && strcasecmp(answer, lf_msg(394)) == 0 ? 1 : 0;
    return 0;
}

int lf_ask_yes_no(const char* text, const char* defaultText, int* flag)
{
    cad_initget(prompt_flags(0, defaultText), lf_msg(462));
    char answer[kPromptText] = "";
    const int result = cad_getkword(prompt_with_default("\n", text, defaultText).c_str(), answer);
    return lf_take_yes_no(result, answer, defaultText, flag);
}

int lf_text_height(double* height, char* style)
{
    cad_resbuf value {};
    value.restype = RTSTR;
    if (cad_getvar("TEXTSTYLE", &value) != RTNORM)
        return 1;
    if (style != nullptr && value.resval.rstring != nullptr)
        copy_text(style, value.resval.rstring);
    const cad_resbuf* found = cad_tblsearch("STYLE", style, 0);
    for (const cad_resbuf* node = found; node != nullptr; node = node->next) {
        // Group 40 of a text style is its fixed height, and 0 means that none is fixed. Such a
        // style ends in the answer 1 with `*height` unchanged.
        if (node->restype == 40 && node->resval.rreal > 0.0) {
            *height = node->resval.rreal;
            return 0;
        }
    }
    return 1;
}

int lf_take_file_name(int result, const char* answer, char* name, const char* extension)
{
    if (result != RTNORM)
        return -1;
    const std::string filter = extension != nullptr && extension[0] != '\0'
        ? lf_format("*.%s", extension)
        : std::string("*.*");
    std::string chosen = answer != nullptr ? answer : "";
    // An empty answer accepts the name already in the buffer, and fails only when there is none.
    if (chosen.empty()) {
        if (name[0] != '\0')
            return 0;
        cad_printf(lf_msg(404));
        return -1;
    }
    // The filter without its star is the extension: "site" with "dxf" becomes "site.dxf". A name
    // holding a dot stays as typed.
    if (chosen.find('.') == std::string::npos && filter != "*.*")
        chosen += filter.substr(1);
    std::snprintf(name, kFileNameSize, "%s", chosen.c_str());
    return 0;
}

// `name` is both the suggestion and the result and must hold 256 bytes. The dialog's choice is
// taken as it comes; the typed answer goes through lf_take_file_name, which adds the extension.
int GetFileName(char* name, const char* extension, const char* prompt, int flags)
{
    if (lf_state.lf_filedia != 0) {
        cad_resbuf* result = cad_newrb(RTSTR);
        if (result == nullptr) {
            file_name_report("Error: unable to create resbuf in GetFileName!");
            return -1;
        }
        char* text = cad_strmalloc(kFileNameSize);
        if (text == nullptr) {
            file_name_report("Error: unable to malloc memory in GetFileName!");
            cad_relrb(result);
            return -1;
        }
        const std::string folder = get_DWGPREFIX();
        const int answer = cad_getfiled(prompt, name[0] != '\0' ? name : folder.c_str(), extension, flags, result);
        if (answer != RTNORM || result->resval.rstring == nullptr)
            return -1;
        std::snprintf(name, kFileNameSize, "%s", result->resval.rstring);
        return 0;
    }
    // Message 247 serves as a format and must have one place for the current name.
    const std::string question = name[0] != '\0' ? lf_format(lf_msg(247), name) : std::string(lf_msg(407));
    char answer[kFileNameSize] = "";
    const int result = cad_getstring(1, question.c_str(), answer);
    return lf_take_file_name(result, answer, name, extension);
}

// Answers 1 when the host made the line and 0 when not, the reverse of the prompts, where 0 is
// success. The list is released in both cases.
int lf_line(const lf_point* from, const lf_point* to)
{
    cad_resbuf* list = cad_buildlist(RTDXF0, "LINE", 10, from, 11, to, 0);
    if (list == nullptr)
        return 0;
    const int made = cad_entmake(list);
    cad_relrb(list);
    return made == RTNORM ? 1 : 0;
}
