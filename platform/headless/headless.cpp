#include "platform/headless/headless.h"

#include <deque>

#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/runtime.h"
#include "platform/text_file.h"
#include "platform/video.h"

// The headless back-end: a key script delivered one key each time the
// program waits for input, a virtual clock for delays, a bell counter, and
// read-back of the emulated screen. A session ends by throwing HeadlessEnd
// from the process end, so the test that ran it carries on.

namespace {

// One step of the script: a key, or a new number of rows the display offers.
struct ScriptStep {
    uint16_t key = 0;
    int rows = 0;  // a resize when not 0
};

struct HeadlessState {
    std::deque<ScriptStep> script;
    uint64_t clock_ms = 0;
    int bells = 0;
    int idle_waits = 0;
};

HeadlessState headless;

void headless_open() {}
void headless_close() {}
void headless_present() {}

// A key test (timeout 0) sees only what is already buffered; a wait takes
// the next key of the script, and ends the session when there is none.
void headless_pump_keys(int timeout_ms) {
    if (timeout_ms == 0) return;
    ++headless.idle_waits;
    if (headless.script.empty()) runtime_halt(kScriptExhausted);
    ScriptStep step = headless.script.front();
    headless.script.pop_front();
    if (step.rows != 0) {
        video_offer_rows(step.rows);
    } else {
        keyboard_push(step.key);
    }
}

void headless_delay(uint32_t ms) { headless.clock_ms += ms; }
uint64_t headless_clock() { return headless.clock_ms; }
void headless_bell() { ++headless.bells; }
void headless_suspend() {}
void headless_resume() {}

[[noreturn]] void headless_end(int code) { throw HeadlessEnd{code}; }

const HostBackend kHeadless = {
    headless_open,  headless_close, headless_present, headless_pump_keys, headless_delay,
    headless_clock, headless_bell,  headless_suspend, headless_resume,
};

uint8_t* cell(int column, int row) { return video_text_memory() + text_cell_offset(column, row); }

}  // namespace

const HostBackend* headless_backend() { return &kHeadless; }

void headless_start(AdapterType adapter, int rows) {
    headless = HeadlessState{};
    host_use(&kHeadless);
    video_configure(adapter, rows);
    ports_reset();
    keyboard_reset();
    exit_proc = nullptr;
    exit_code = 0;
    runtime_set_args(std::vector<std::string>{});
    runtime_set_process_end(headless_end);
    text_file_set_form(TextForm::pc);  // a test that wants the host's form sets it after
    dos_start();
}

void headless_keys(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) headless.script.push_back(ScriptStep{k, 0});
}

void headless_keys(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) headless.script.push_back(ScriptStep{k, 0});
}

void headless_type(const std::string& text) {
    for (char c : text) headless.script.push_back(ScriptStep{key_char(static_cast<uint8_t>(c)), 0});
}

void headless_resize(int rows) { headless.script.push_back(ScriptStep{0, rows}); }

void headless_type_ahead(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) keyboard_push(k);
}

std::size_t headless_keys_left() { return headless.script.size(); }

uint64_t headless_clock_ms() { return headless.clock_ms; }
int headless_bell_count() { return headless.bells; }
int headless_idle_waits() { return headless.idle_waits; }

uint8_t headless_char(int column, int row) { return cell(column, row)[0]; }
uint8_t headless_attr(int column, int row) { return cell(column, row)[1]; }

std::string headless_row(int row) {
    std::string text(kScreenColumns, ' ');
    for (int x = 1; x <= kScreenColumns; ++x) text[x - 1] = static_cast<char>(headless_char(x, row));
    return text;
}

std::string headless_dump() {
    std::string out;
    for (int y = 1; y <= video_rows(); ++y) {
        for (int x = 1; x <= kScreenColumns; ++x) {
            uint8_t c = headless_char(x, y);
            out += (c < 0x20 || c >= 0x7F) ? '.' : static_cast<char>(c);
        }
        out += '\n';
    }
    return out;
}
