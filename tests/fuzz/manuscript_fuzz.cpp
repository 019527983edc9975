// Fuzz target: any bytes as a manuscript. The reader must never crash; a
// manuscript that binds must read back through the line decoder as its own
// lines, must pass the viewer's start-up check, and must survive an unbind
// and a second bind unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "binder/binder.h"
#include "image/book.h"
#include "image/check.h"

static void check(bool ok) {
    if (!ok) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Manuscript m;
    std::vector<std::string> errors;
    if (!parse_manuscript(text, "fuzz", m, errors)) {
        check(!errors.empty());
        return 0;
    }
    static auto image = std::make_unique<BookImage>();
    static auto again = std::make_unique<BookImage>();
    errors.clear();
    if (!build_image(m, "fuzz", *image, errors, nullptr)) return 0;  // too big for the areas

    check(check_image(*image).fault == ImageFault::none);  // what the binder makes, the viewer takes
    image_use(image.get());
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
        std::string expected;
        for (char c : m.lines[i].text) expected += c == '\t' ? std::string(8, ' ') : std::string(1, c);
        check(fetch_line(static_cast<LineNumber>(i + 1), true).str() == expected);
    }
    check(fetch_line(static_cast<LineNumber>(m.lines.size() + 1), true).length == 0);

    const std::string manuscript = unbind_book(*image);
    errors.clear();
    check(bind_manuscript(manuscript, "unbound", *again, errors));
    check(std::memcmp(image.get(), again.get(), sizeof(BookImage)) == 0);
    return 0;
}
