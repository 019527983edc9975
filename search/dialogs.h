// The dialogs of the prompt line (the bottom row): notices that wait for
// Esc, the one-line text entry, the single-key choice questions and the
// search-failure notice. None saves the screen; each ends by drawing the
// title and key-help lines again.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pstring.h"
#include "toolkit/keys.h"

// The key that ended the last text entry or cancelled the last question;
// 27 means the reader cancelled with Esc. The section menu shares it.
extern uint8_t prompt_exit_key;

// The width of the text entry's field and so the longest text it returns.
constexpr uint8_t kPromptFieldWidth = 37;

// Answer of a cancelled choice question.
constexpr uint8_t kChoiceCancelled = 27;

// One single-key question: its text (ending in the default letter and one
// blank), the letters it accepts besides Enter, and how it differs from its
// siblings.
struct ChoiceQuestion {
    std::string_view text;
    std::string_view letters;  // accepted upper-case letters
    uint8_t enter_means;       // the letter Enter stands for
    bool esc_answers;          // Esc is accepted (and answers kChoiceCancelled)
    bool clear_row_first;      // row R blanked in dialog_attr before writing
    bool redraw_first;         // cursor shown and status lines redrawn before writing
    bool restore_text_attr;    // console_attr back to text_attr afterwards
};

// Asks the question on row R and returns the accepted letter, the letter
// Enter stands for, or kChoiceCancelled for Esc. Keys are upper-cased;
// extended keys and keys not accepted are read and ignored.
uint8_t ask_choice(const ChoiceQuestion& question);

// Shows two blanks, text and ".  Press Esc.  " on row R and waits for Esc.
void show_message(std::string_view text);

// A text entry, a field of 37 columns on row R after one blank and the
// prompt; sets prompt_exit_key. Cancelled with Esc it returns initial. A
// text holds at most 37 characters, a file name up to 255 (see FieldKind).
String255 prompt_text(std::string_view prompt, std::string_view initial, FieldKind kind = FieldKind::text);

// A yes/no question offering answer as its default; no cancel.
void ask_yes_no(std::string_view question, bool& answer);

// The global/local question offering global as its default. Returns false
// when cancelled (prompt_exit_key then 27, global unchanged); otherwise
// global holds the answer and prompt_exit_key is untouched.
bool ask_global_local(bool& global);

// The output scope question: 'W', 'S' (also Enter) or 'C'; on Esc
// kChoiceCancelled. prompt_exit_key becomes 27 on Esc, 0 otherwise.
uint8_t ask_output_scope();

// The overwrite question for an existing output file: true to overwrite
// (Y or Enter), false for N or Esc. Shows the cursor and redraws the status
// lines before it asks.
bool ask_overwrite();

// The printer question: 'H', 'E' (also Enter) or kChoiceCancelled.
uint8_t ask_printer_kind();

// Shows the failure of a search, first or repeat, global or local, on row R
// in yellow on black for 1,500 ms, then redraws the status lines.
void show_search_failure(bool repeat, bool global);
