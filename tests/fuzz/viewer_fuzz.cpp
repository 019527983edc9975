// Fuzz target: the whole viewer, headless, on damaged images. A sound book
// is bound once; each input patches bytes of its header, its areas and its
// fragment table, picks the screen's height, and scripts the keys that draw
// pages (scrolling, sideways, the ends of the book), the section menu and
// the information screen, and find. An image the start-up check refuses
// must end the program with code 1 before anything is drawn; one it
// accepts must be shown without a read outside the image.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "binder/binder.h"
#include "image/book.h"
#include "image/check.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "tests/support/keys.h"
#include "shell/entry.h"

namespace {

// Two sections and a banner (so the menu opens first), information lines,
// program lines with and without blanks, highlights, tabs, form feeds,
// hidden "~", screen-only lines, a long line, and repeated words for the
// encoder's fragments.
const char* const kManuscript =
    "@title Fuzzed Book\n"
    "@banner The book\n"
    "@info A line of information\n"
    "@info\n"
    "@info Another line\n"
    "@margin 2\n"
    "@encode on\n"
    "@section The first section\n"
    "the quick brown fox jumps over the lazy dog\n"
    "{b}the quick{/b} brown {i}fox{/i} jumps {u}over{/u} the lazy dog\n"
    "[X:prog arg]run the program\n"
    "[X:   spaced   args  ]shown after the bracket\n"
    "@@-C-a line for the screen only\n"
    "\tTabbed\tline~with~hidden marks{x0C}\n"
    "a long line the quick brown fox jumps over the lazy dog the quick brown fox jumps over the lazy dog "
    "the quick brown fox jumps over the lazy dog the quick brown fox jumps\n"
    "@section A second section\n"
    "the lazy dog sleeps\n"
    "last line\n";

constexpr uint16_t kKeys[] = {
    keys::Down,    keys::Up,       keys::PgDn,     keys::PgUp,     // the page
    keys::Home,    keys::End,      keys::Left,     keys::Right,    //
    keys::Tab,     keys::ShiftTab, keys::Esc,      keys::Enter,    //
    keys::ch('m'), keys::ch('i'),  keys::ch('f'),  keys::ch('r'),  // menu, info, find, repeat
    keys::ch('g'), keys::ch('e'),  keys::ch(' '),  keys::ch('c'),  // text for find, colours
    keys::F10,     keys::F1,       keys::Del,      keys::ch('l'),  //
};
constexpr std::size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];
constexpr std::size_t kMaxKeys = 64;
constexpr int kRows[] = {25, 43, 50};

// The image in use, a global of the exact size so that the sanitizer's red
// zones lie around it.
BookImage fuzz_image;

const BookImage& sound_book() {
    static std::unique_ptr<BookImage> image = [] {
        auto b = std::make_unique<BookImage>();
        std::vector<std::string> errors;
        if (!bind_manuscript(kManuscript, "fuzz", *b, errors) || check_image(*b).fault != ImageFault::none) {
            for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
            std::abort();
        }
        return b;
    }();
    return *image;
}

uint8_t take(const uint8_t*& data, std::size_t& size) {
    if (size == 0) return 0;
    --size;
    return *data++;
}

// One patch: a place, up to 16 bytes. Places lean towards where the readers
// look: the header, the start of an area, the end of an area, the table.
void apply_patch(const uint8_t*& data, std::size_t& size) {
    uint8_t kind = take(data, size);
    uint16_t at = static_cast<uint16_t>(take(data, size) | take(data, size) << 8);
    std::size_t length = take(data, size) % 17;
    uint8_t* base = reinterpret_cast<uint8_t*>(&fuzz_image);
    std::size_t start = 0, span = 0;
    switch (kind % 4) {
        case 0:
            start = 0;
            span = sizeof(BookHeader);
            break;
        case 1:
            start = offsetof(BookImage, areas) + (kind / 4 % kAreaCount) * kAreaSize;
            span = 1024;
            break;
        case 2:
            start = offsetof(BookImage, areas) + (kind / 4 % kAreaCount + 1) * kAreaSize - 64;
            span = 64;
            break;
        default:
            start = offsetof(BookImage, fragments);
            span = sizeof fuzz_image.fragments;
            break;
    }
    std::size_t offset = start + at % span;
    for (std::size_t i = 0; i < length && offset + i < start + span; ++i) base[offset + i] = take(data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::memcpy(&fuzz_image, &sound_book(), sizeof fuzz_image);
    int rows = kRows[take(data, size) % 3];
    std::size_t patches = take(data, size) % 8;
    for (std::size_t i = 0; i < patches; ++i) apply_patch(data, size);
    std::vector<uint16_t> keys;
    while (size > 0 && keys.size() < kMaxKeys) keys.push_back(kKeys[take(data, size) % kKeyCount]);
    keys.push_back(key_char('q'));

    const bool sound = check_image(fuzz_image).fault == ImageFault::none;
    headless_start(AdapterType::vga, rows);
    headless_keys(keys);
    image_use(&fuzz_image);
    int code = 0;
    try {
        program_entry();
    } catch (const HeadlessEnd& end) {
        code = end.code;
    }
    if (!sound && code != 1) std::abort();  // a damaged book must be refused
    if (sound && code == 1) std::abort();
    return 0;
}
