/*
 * Puts questions, messages and text prompts on the screen's bottom row and waits for the user's
 * keys. A choice question is written with the cursor on its default letter, then keys are read
 * until one is accepted, and the status lines are drawn again at the end. ask_global_local and
 * ask_output_scope turn a cancelled answer into Esc in prompt_exit_key, and prompt_text hands
 * prompt_exit_key to prompt_edit. While any dialog waits for a key, a change of terminal size
 * redraws the page and then the dialog's row.
 */
#include "search/dialogs.h"

#include <string>

#include "platform/console.h"
#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "view/colours.h"
#include "view/status.h"
#include "view/view_state.h"

// The dialogs own prompt_exit_key and nothing else: every dialog writes
// over row R and ends with draw_status_lines, which brings the key help
// back. The choice questions share one routine, ask_choice; the table of
// members below gives their texts, accepted keys and differences.

uint8_t prompt_exit_key = 0;

static bool accepts(const ChoiceQuestion& question, uint8_t key);

// These two differ only in the default letter, so the answer shown follows the current setting,
// which ask_global_local picks by `global`.
static constexpr ChoiceQuestion kGlobalLocalG = {
    " <G>lobal or <L>ocal search? G ", "GL", 'G', true, false, false, true};
static constexpr ChoiceQuestion kGlobalLocalL = {
    " <G>lobal or <L>ocal search? L ", "GL", 'L', true, false, false, true};
static constexpr ChoiceQuestion kOutputScope = {
    " <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S ", "WSC", 'S', true, true, false, true};
static constexpr ChoiceQuestion kOverwrite = {
    " File already exists, Overwrite? (Y/N) Y ", "YN", 'Y', true, false, true, false};
static constexpr ChoiceQuestion kPrinterKind = {
    " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E ", "HE", 'E', true, false, false, false};

static bool accepts(const ChoiceQuestion& question, uint8_t key) {
    // Enter is always taken and later stands for the question's default; Esc is taken only where
    // the question allows it.
    if (key == kKeyEnter) return true;
    if (key == kKeyEsc) return question.esc_answers;
    // Keys arrive already upper-cased, so a typed "y" matches the "Y" in the letter list.
    return question.letters.find(static_cast<char>(key)) != std::string_view::npos;
}

// The question on the bottom row, the cursor on its default answer.
static void put_question(const ChoiceQuestion& question) {
    console_attr = dialog_attr;
    // Blanking all 80 columns first keeps a longer earlier text from showing past the end of this
    // one.
    if (question.clear_row_first) put_text(1, screen_rows, dialog_attr, std::string(80, ' '));
    move_cursor(1, screen_rows);
    write_prompt(question.text);
    // Each question text ends with its default letter and a space, so stepping back two columns
    // from where writing stopped puts the cursor on that letter.
    move_cursor(static_cast<uint8_t>(cursor_column() - 2), screen_rows);
    show_cursor();
}

// Waits for a key; if the terminal changes size meanwhile, the page is
// drawn at the new size and `put_back` writes the dialog's row again.
template <typename PutBack>
static void await_key_over_page(PutBack put_back) {
    while (!await_key())
        if (follow_screen_size()) put_back();
}

uint8_t ask_choice(const ChoiceQuestion& question) {
    if (question.redraw_first) {
        show_cursor();
        draw_status_lines();
    }
    put_question(question);

    uint8_t key = 0;
    for (;;) {
        await_key_over_page([&] { put_question(question); });
        key = upper_key(read_key());
        // An extended key is refused even when its code equals an accepted letter or Enter.
        if (!ExtendedKey && accepts(question, key)) break;
    }

    hide_cursor();
    if (question.restore_text_attr) console_attr = text_attr;
    draw_status_lines();
    // Esc gives kChoiceCancelled, Enter gives the default letter, and any other accepted key is
    // returned as its upper-case letter.
    if (key == kKeyEsc) return kChoiceCancelled;
    if (key == kKeyEnter) return question.enter_means;
    return key;
}

void show_message(std::string_view text) {
    std::string line = "  ";
    line += text.substr(0, 80);
    line += ".  Press Esc.  ";
    put_text(1, screen_rows, dialog_attr, line);
    for (;;) {
        await_key_over_page([&] { put_text(1, screen_rows, dialog_attr, line); });
        uint8_t key = read_key();
        // Only a plain Esc closes the message; every other key is read and ignored.
        if (!ExtendedKey && key == kKeyEsc) break;
    }
    draw_status_lines();
}

String255 prompt_text(std::string_view prompt, std::string_view initial, FieldKind kind) {
    console_attr = dialog_attr;
    std::string label = " ";
    label += prompt;
    String255 text = make_pstring<255>(initial);
    prompt_edit(1, screen_rows, kPromptFieldWidth, label, text, prompt_exit_key, kind);
    hide_cursor();
    // After editing, the cursor is hidden and parked at the top left, and the text colours come
    // back before the status lines are redrawn.
    move_cursor(1, 1);
    console_attr = text_attr;
    draw_status_lines();
    return text;
}

void ask_yes_no(std::string_view question, bool& answer) {
    std::string text = " ";
    text += question;
    text += " ? (Y/N) ";
    text += answer ? "Y " : "N ";
    // Enter keeps the default shown.
    const ChoiceQuestion yes_no = {text, "YN", static_cast<uint8_t>(answer ? 'Y' : 'N'), false, false, false, true};
    // Any answer but "Y" sets `answer` to false.
    answer = ask_choice(yes_no) == 'Y';
}

bool ask_global_local(bool& global) {
    uint8_t answer = ask_choice(global ? kGlobalLocalG : kGlobalLocalL);
    // A cancelled question leaves `global` as it was and records Esc, so the caller can tell a
    // cancel from an answer.
    if (answer == kChoiceCancelled) {
        prompt_exit_key = kKeyEsc;
        return false;
    }
    global = answer == 'G';
    return true;
}

uint8_t ask_output_scope() {
    uint8_t answer = ask_choice(kOutputScope);
    // Any real answer clears prompt_exit_key, so an Esc from an earlier dialog does not linger.
    prompt_exit_key = answer == kChoiceCancelled ? kKeyEsc : 0;
    return answer;
}

// "N" and a cancel both mean the file is not overwritten.
bool ask_overwrite() { return ask_choice(kOverwrite) == 'Y'; }

uint8_t ask_printer_kind() { return ask_choice(kPrinterKind); }

void show_search_failure(bool repeat, bool global) {
    // The row is blanked in the text colours first, so nothing of the key help remains around the
    // shorter centred message.
    put_text(1, screen_rows, text_attr, std::string(80, ' '));
    std::string_view message;
    if (!repeat) {
        message = global ? "- Global search unsuccessful -" : "- Local search unsuccessful -";
    } else {
        message = global ? "- Repeat (global) search unsuccessful -" : "- Repeat (local) search unsuccessful -";
    }
    show_centred(1, 80, screen_rows, 14, 0, message);
    // The message stays up for a fixed pause with no key needed, then the status lines return.
    console_delay(1500);
    draw_status_lines();
}
