// The COGO library's error box and its three-text message block.
#pragma once

// Shows up to three texts joined by line feeds in an error box with a beep;
// 1 when it was closed with OK or nothing was shown.
int cogo_error(const char* first, const char* second, const char* third);
void cogo_error_beep();
void cogo_busy_cursor(int flag);

// The message block the library fills before it asks for it to be shown.
struct cogo_message_block {
    char text[256];
    char detail[256];
    char hint[256];
};
cogo_message_block* cogo_message();
void cogo_message_clear();
void cogo_message_set(const char* text, const char* detail, const char* hint);
