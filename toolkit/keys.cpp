#include "toolkit/keys.h"

#include <string>

#include "platform/console.h"
#include "platform/video.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"

// The keyboard module owns ExtendedKey, InsertMode and MonochromeDisplay.
// Keys come from the console services (an extended key as 0 and then its
// scan code); while nothing is waiting the DOS idle call lets resident
// programs run. The line editor writes through the console at its cursor,
// in the console attribute, and keeps its insertion index in step with the
// cursor. The console's retrace switch is set here once, at start-up.

bool ExtendedKey = false;
bool InsertMode = true;
bool MonochromeDisplay = false;

// The viewer's layout at a new size (see set_size_follower).
static bool (*size_follower)() = nullptr;

// The field being edited: where it stands, the columns of its window, the
// longest text it holds, and how many characters of the text lie left of
// the window. A field whose capacity is its width never scrolls: it keeps
// the cursor at column first + pos - 1, which may be one past the field.
struct EditField {
    uint8_t first = 0;  // the field's first column
    uint8_t line = 0;   // its row, moved when the screen changes size
    int width = 0;
    int capacity = 0;
    int left = 0;
};

constexpr uint8_t kBellChar = 7;  // written to the console, sounds the bell

static bool is_printable(KeyCode k, FieldKind kind);
static int field_capacity(FieldKind kind, int width);
static bool scrolls(const EditField& f);
static void bring_into_view(EditField& f, int pos);
static void show(const EditField& f, const String255& text, int blanks);
static void move_to(EditField& f, const String255& text, int pos);
static void write_blanks(int count);
static void cursor_to(uint8_t column, uint8_t row);
static void redraw_field(uint8_t first, uint8_t line, const String255& text, int blanks);
static void delete_at(String255& text, int pos);
static void insert_at(String255& text, int pos, uint8_t c);
static KeyCode next_edit_key(uint8_t& line);

// The codes the editor takes as text: space up to the right brace, the
// PC's national letters, symbols and line drawing from 80h up, and for a
// file name the tilde too. Control codes and DEL are never text.
static bool is_printable(KeyCode k, FieldKind kind) {
    return (k >= 0x20 && k <= 0x7D) || k >= 0x80 || (k == '~' && kind == FieldKind::file_name);
}

// A file name holds what a host path may: up to 255 characters, shown
// through the field's window. Other texts hold what the field shows.
static int field_capacity(FieldKind kind, int width) {
    return kind == FieldKind::file_name && width < kFileNameCapacity ? kFileNameCapacity : width;
}

static bool scrolls(const EditField& f) { return f.capacity > f.width && f.width > 0; }

// Shifts a scrolling field's window sideways so that pos lies in it.
static void bring_into_view(EditField& f, int pos) {
    if (!scrolls(f)) return;
    if (pos - 1 < f.left) f.left = pos - 1;
    if (pos - 1 - f.left >= f.width) f.left = pos - f.width;
}

// Writes the text from the field's first column: a fixed field the whole
// text and `blanks` blanks after it, a scrolling one its window, filled
// with blanks.
static void show(const EditField& f, const String255& text, int blanks) {
    if (!scrolls(f)) {
        redraw_field(f.first, f.line, text, blanks);
        return;
    }
    std::string_view part = text.view().substr(static_cast<std::size_t>(f.left));
    if (part.size() > static_cast<std::size_t>(f.width)) part = part.substr(0, static_cast<std::size_t>(f.width));
    cursor_to(f.first, f.line);
    console_write(part);
    write_blanks(f.width - static_cast<int>(part.size()));
}

// Puts the cursor on the character at pos; a scrolling field whose window
// must shift to show it is written afresh.
static void move_to(EditField& f, const String255& text, int pos) {
    const int left = f.left;
    bring_into_view(f, pos);
    if (f.left != left) show(f, text, 0);
    cursor_to(static_cast<uint8_t>(f.first + pos - 1 - f.left), f.line);
}

static void write_blanks(int count) {
    if (count > 0) console_write(std::string(static_cast<std::size_t>(count), ' '));
}

static void cursor_to(uint8_t column, uint8_t row) { console_goto(column, row); }

// Writes the field's text from its first column, followed by `blanks`
// blanks over what an older, longer text left; the cursor ends after them.
static void redraw_field(uint8_t first, uint8_t line, const String255& text, int blanks) {
    cursor_to(first, line);
    console_write(text.view());
    write_blanks(blanks);
}

// Removes the character at 1-based pos; nothing past the end.
static void delete_at(String255& text, int pos) {
    if (pos < 1 || pos > text.length) return;
    for (int i = pos; i < text.length; ++i) text.at1(i) = text.at1(i + 1);
    --text.length;
}

// Puts c before the character at 1-based pos (pos = length + 1 appends).
static void insert_at(String255& text, int pos, uint8_t c) {
    if (text.length >= String255::capacity || pos < 1 || pos > text.length + 1) return;
    for (int i = text.length; i >= pos; --i) text.at1(i + 1) = text.at1(i);
    text.at1(pos) = c;
    ++text.length;
}

void init_keys() {
    ExtendedKey = false;
    InsertMode = true;
    MonochromeDisplay = query_video_mode() == kModeMonoText;
    // An EGA or VGA never shows snow.
    console_check_snow = !has_ega_or_vga();
}

bool key_waiting() { return console_key_pressed(); }

void set_size_follower(bool (*follow)()) { size_follower = follow; }

// The editor's next key. When the display offers another number of rows
// meanwhile, the screen is laid out afresh through the slot, and a field on
// the bottom row moves there with the row as it stood (the question before
// the field included); the cursor keeps its column.
static KeyCode next_edit_key(uint8_t& line) {
    while (!await_key()) {
        if (size_follower == nullptr) {
            dos_idle();
            continue;
        }
        const uint8_t old_rows = console_screen_rows();
        const uint8_t column = cursor_column();
        uint8_t row_cells[kScreenColumns * 2];
        copy_region_out(1, old_rows, kScreenColumns, old_rows, row_cells);
        if (!size_follower()) continue;
        if (line == old_rows) {
            line = console_screen_rows();
            copy_region_in(1, line, kScreenColumns, line, row_cells);
        }
        move_cursor(column, line);
        set_edit_cursor();
    }
    return read_key();
}

bool await_key() {
    for (;;) {
        if (key_waiting()) return true;
        if (console_size_changed()) return false;
        dos_idle();
    }
}

KeyCode read_key() {
    // The idle call waits for host input, so it is made only while the
    // buffer is empty: a key typed ahead is taken at once.
    while (!key_waiting()) dos_idle();
    KeyCode k = console_read_key();
    if (k != 0) {
        ExtendedKey = false;
        return k;
    }
    ExtendedKey = true;
    return console_read_key();
}

void write_at_cursor(uint8_t column, uint8_t row, std::string_view text) {
    console_goto(column, row);
    console_write(text);
}

void set_edit_cursor() { set_underline_cursor(MonochromeDisplay); }

String255 edit_line(uint8_t column, uint8_t row, int16_t max_length, const String255& initial_text, KeyCode& ending_key,
                    FieldKind kind) {
    const String255 saved = initial_text;
    String255 text = initial_text;
    bool first_key = true;

    console_goto(column, row);
    EditField f;
    f.first = console_where_column();
    f.line = console_where_row();
    f.width = max_length;
    f.capacity = field_capacity(kind, max_length);
    int pos = text.length + 1;
    if (scrolls(f)) {
        if (pos > f.capacity) pos = f.capacity;
        bring_into_view(f, pos);
        show(f, text, 0);
    } else {
        console_write(text.view());
    }
    set_edit_cursor();
    if (scrolls(f)) move_to(f, text, pos);

    for (;;) {
        KeyCode k = next_edit_key(f.line);
        const bool extended = ExtendedKey;
        const bool printable = !extended && is_printable(k, kind);

        if (first_key && printable) {
            text.length = 0;
            pos = 1;
            f.left = 0;
            redraw_field(f.first, f.line, text, max_length);
            cursor_to(f.first, f.line);
        }
        first_key = false;

        if (printable && pos <= f.capacity) {
            if (InsertMode && text.length < f.capacity) {
                insert_at(text, pos, k);
                if (pos != f.capacity) ++pos;
                bring_into_view(f, pos);
                show(f, text, 0);
                move_to(f, text, pos);
            } else if (InsertMode) {
                if (scrolls(f)) console_write_char(kBellChar);  // full: the key is not taken
            } else {
                if (pos == text.length + 1) {
                    text.push(k);
                } else {
                    text.at1(pos) = k;
                }
                if (pos != f.capacity) ++pos;
                bring_into_view(f, pos);
                show(f, text, 0);
                move_to(f, text, pos);
            }
        }

        if (!extended) {
            if (k == kKeyBackspace) {
                if (pos > 1) {
                    --pos;
                    delete_at(text, pos);
                    bring_into_view(f, pos);
                    show(f, text, 1);
                    move_to(f, text, pos);
                }
            } else if (k == kKeyEsc) {
                text = saved;
                f.left = 0;
                show(f, text, max_length - text.length);
            }
        } else {
            switch (k) {
                case kScanDel:
                    delete_at(text, pos);
                    show(f, text, 1);
                    move_to(f, text, pos);
                    break;
                case kScanIns:
                    InsertMode = !InsertMode;
                    break;
                case kScanLeft:
                    if (pos != 1) move_to(f, text, --pos);
                    break;
                case kScanRight:
                    if (pos < f.capacity && pos < text.length + 1) move_to(f, text, ++pos);
                    break;
                case kScanHome:
                    pos = 1;
                    move_to(f, text, pos);
                    break;
                case kScanEnd:
                    pos = text.length < f.capacity ? text.length + 1 : text.length;
                    move_to(f, text, pos);
                    break;
                default:
                    break;
            }
        }

        const bool ends = extended ? (k == kScanUp || k == kScanDown) : (k == kKeyEnter || k == kKeyEsc);
        if (ends) {
            ending_key = k;
            return text;
        }
    }
}

void prompt_edit(uint8_t column, uint8_t row, uint8_t max_length, std::string_view prompt, String255& text,
                 KeyCode& ending_key, FieldKind kind) {
    console_goto(column, row);
    const uint8_t line_attr = console_attr;

    // The prompt in bright white on the line's background, never blinking.
    console_attr = static_cast<uint8_t>((line_attr & 0x70) | 0x0F);
    console_write(prompt);

    console_attr = MonochromeDisplay ? 0x70 : 0x1F;
    write_blanks(max_length);

    text = edit_line(static_cast<uint8_t>(column + prompt.size()), row, max_length, text, ending_key, kind);
    row = console_where_row();  // the field's row, moved if the screen changed size

    // A text longer than the field shows its beginning.
    const std::string_view shown = text.view().substr(0, max_length);
    console_attr = line_attr;
    console_goto(column, row);
    console_write(prompt);
    console_write(shown);
    write_blanks(max_length - static_cast<int>(shown.size()));
}
