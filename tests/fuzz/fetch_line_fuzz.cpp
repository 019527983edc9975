// Fuzz target: the line decoder on images with arbitrary bytes. The image
// is trusted, but no look-up may leave it and no result may pass 255
// characters. The input fills the area thresholds, the line count, the
// encoded flag, the first line offsets, the fragment table, and the start
// and the end of every area; the rest of the image is blanks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image/book.h"

static constexpr std::size_t kOffsets = 64;

static void take(const uint8_t*& data, std::size_t& size, void* out, std::size_t n) {
    std::size_t k = n < size ? n : size;
    std::memcpy(out, data, k);
    data += k;
    size -= k;
}

// A global of the exact size: the sanitizer's red zones around it catch a
// read past the image.
static BookImage fuzz_image;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    BookImage* image = &fuzz_image;
    std::memset(image, 0x20, sizeof(BookImage));
    BookHeader& h = image->header;
    take(data, size, h.area_last_line, sizeof h.area_last_line);
    take(data, size, &h.line_count, sizeof h.line_count);
    take(data, size, &h.encoded, 1);
    take(data, size, h.line_offsets, kOffsets * 2);
    take(data, size, image->fragments, sizeof image->fragments);
    const std::size_t half = size / 2;
    for (TextBlock& area : image->areas) {
        std::memcpy(area.bytes, data, half);
        std::memcpy(area.bytes + kAreaSize - (size - half), data + half, size - half);
    }

    image_use(image);
    const LineNumber probes[] = {0,
                                 1,
                                 2,
                                 3,
                                 kOffsets - 1,
                                 kOffsets,
                                 kOffsets + 1,
                                 static_cast<LineNumber>(kMaxLines),
                                 static_cast<LineNumber>(kMaxLines + 1),
                                 h.line_count,
                                 static_cast<LineNumber>(h.line_count + 1),
                                 65535};
    for (LineNumber line : probes) {
        for (bool raw : {false, true}) {
            String255 s = fetch_line(line, raw);
            if (s.length > 255) std::abort();
        }
        select_area(line);
        section_holding(book->header, line, book->header.section_start_count);
    }
    for (LineNumber line = 1; line <= kOffsets; ++line) fetch_line(line, true);
    return 0;
}
