#include "platform/text_file.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/drives.h"

/*
 * The text file: its DOS handle, the output buffer, the pending outcome and
 * the form its characters take. A write that the disk takes only in part (a
 * full disk) counts as failed; the bytes of a failed write are dropped, as
 * the run-time's buffer is emptied whatever the outcome. In the UTF-8 form
 * a character becomes the bytes of its glyph, so the buffer may end in the
 * middle of one: the file gets it whole all the same.
 */

namespace {

struct TextFileState {
    bool open = false;
    DosHandle handle = 0;
    uint8_t buffer[kTextFileBufferSize] = {};
    std::size_t used = 0;
    DosResult pending = kDosOk;
    bool pc_bytes = true;  // this file takes the PC's bytes (a device, or the PC form)
    bool crlf = true;      // and ends its lines with CR LF
};

TextFileState text;
TextForm form = TextForm::pc;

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

void put_byte(uint8_t b) {
    text.buffer[text.used++] = b;
    if (text.used == kTextFileBufferSize) flush_buffer();
}

bool names_device(std::string_view name) {
    HostName host{};
    return dos_resolve_name(name, host) == kDosOk && host.device != DosDevice::none;
}

}  // namespace

bool text_form_choose(const char* setting, bool utf8_locale, TextForm host_form, TextForm& chosen) {
    if (setting == nullptr || *setting == '\0') {
        chosen = utf8_locale ? host_form : TextForm::pc;
    } else if (std::strcmp(setting, "pc") == 0) {
        chosen = TextForm::pc;
    } else if (std::strcmp(setting, "utf-8") == 0) {
        chosen = host_form;
    } else {
        return false;
    }
    return true;
}

void text_file_set_form(TextForm chosen) { form = chosen; }

TextForm text_file_form() { return form; }

std::string text_file_host_name(std::string_view name) {
    std::string out;
    for (char c : name) {
        const auto byte = static_cast<uint8_t>(c);
        append_utf8(out, byte < 0x80 ? char32_t{byte} : cp437_to_unicode(byte));
    }
    return out;
}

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
        text.pc_bytes = form == TextForm::pc || names_device(name);
        text.crlf = text.pc_bytes || form == TextForm::utf8_crlf;
    }
    record(result);
    return result;
}

void text_file_write_char(uint8_t c) {
    if (!text.open) {
        record(kDosInvalidHandle);
        return;
    }
    if (text.pc_bytes) {
        put_byte(c);
        return;
    }
    std::string glyph;
    append_utf8(glyph, cp437_to_unicode(c));
    for (char b : glyph) put_byte(static_cast<uint8_t>(b));
}

void text_file_write_line_end() {
    if (!text.open) {
        record(kDosInvalidHandle);
        return;
    }
    if (text.crlf) put_byte('\r');
    put_byte('\n');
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
