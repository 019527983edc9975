#include "platform/text_file.h"

#include "platform/dos_files.h"

/*
 * The text file: its DOS handle, the output buffer and the pending outcome.
 * A write that the disk takes only in part (a full disk) counts as failed;
 * the bytes of a failed write are dropped, as the run-time's buffer is
 * emptied whatever the outcome.
 */

namespace {

struct TextFileState {
    bool open = false;
    DosHandle handle = 0;
    uint8_t buffer[kTextFileBufferSize] = {};
    std::size_t used = 0;
    DosResult pending = kDosOk;
};

TextFileState text;

void record(DosResult result) {
    if (text.pending == kDosOk) text.pending = result;
}

void flush_buffer() {
    if (text.used == 0) return;
    std::size_t done = 0;
    DosResult result = dos_write(text.handle, text.buffer, text.used, done);
    if (result == kDosOk && done < text.used) result = kDosDiskFull;
    record(result);
    text.used = 0;
}

}  // namespace

void text_file_start() {
    if (text.open) dos_close(text.handle);
    text = TextFileState{};
}

DosResult text_file_rewrite(std::string_view name) {
    if (text.open) text_file_close();
    text.used = 0;
    text.pending = kDosOk;
    DosHandle handle = 0;
    DosResult result = dos_create(name, 0, handle);
    if (result == kDosOk) {
        text.open = true;
        text.handle = handle;
    }
    record(result);
    return result;
}

void text_file_write_char(uint8_t c) {
    if (!text.open) {
        record(kDosInvalidHandle);
        return;
    }
    text.buffer[text.used++] = c;
    if (text.used == kTextFileBufferSize) flush_buffer();
}

void text_file_write_line_end() {
    text_file_write_char('\r');
    text_file_write_char('\n');
}

void text_file_close() {
    if (!text.open) {
        record(kDosInvalidHandle);
        return;
    }
    flush_buffer();
    record(dos_close(text.handle));
    text.open = false;
}

bool text_file_is_open() { return text.open; }

DosResult text_file_result() {
    DosResult result = text.pending;
    text.pending = kDosOk;
    return result;
}
