#include "image/check.h"

#include <array>
#include <iterator>

/*
 * The image check. Nothing here is kept: the check reads the image once and
 * answers with the first fault. What it guarantees for a sound image is what
 * the readers of the image rely on: every count within its table, every
 * string within its field, every fragment of 1 to 6 characters, and every
 * line starting inside the area that select_area gives it with a carriage
 * return after it in that area, so that a walk over a line's bytes stops
 * inside the image. Lines are walked at most as far as 256 characters of
 * expansion, so even an image whose offsets all point at one place is
 * checked quickly.
 */

namespace {

constexpr std::size_t kMaxLineWidth = String255::capacity;  // the line buffer's
constexpr std::size_t kMaxLeftMargin = String80::capacity;  // the margin text's
constexpr std::size_t kNoLineEnd = kAreaSize;

// For each area, the offset of its last carriage return (kNoLineEnd when it
// has none): a line starting at or before it ends inside the area.
using LastLineEnds = std::array<std::size_t, kAreaCount>;

LastLineEnds last_line_ends(const BookImage& image) {
    LastLineEnds ends{};
    for (std::size_t a = 0; a < kAreaCount; ++a) {
        ends[a] = kNoLineEnd;
        for (std::size_t i = kAreaSize; i-- > 0;) {
            if (image.areas[a].bytes[i] == kLineEnd) {
                ends[a] = i;
                break;
            }
        }
    }
    return ends;
}

// The area that holds `line`, by the rule of select_area.
std::size_t area_of(const BookHeader& h, uint32_t line) {
    for (std::size_t k = 0; k < kAreaCount - 1; ++k)
        if (line <= h.area_last_line[k]) return k;
    return kAreaCount - 1;
}

// The expanded width of the stored line at `p` (raw: attribute switches
// count), walked no further than one character past the limit.
std::size_t line_width(const BookImage& image, const uint8_t* p) {
    const bool encoded = image.header.encoded != 0;
    const bool plain = encoded && *p == kPlainMarker;
    if (plain) ++p;
    std::size_t width = 0;
    for (; *p != kLineEnd && width <= kMaxLineWidth; ++p) {
        if (*p == kTab)
            width += kTabWidth;
        else if (encoded && !plain && *p >= kFirstFragmentCode && *p <= kLastFragmentCode)
            width += image.fragments[*p - kFirstFragmentCode].length;
        else
            ++width;
    }
    return width;
}

template <std::size_t N>
bool string_fits(const PString<N>& s) {
    return s.length <= N;
}

ImageCheck fault(ImageFault kind, uint32_t where = 0) { return ImageCheck{kind, where}; }

template <std::size_t N>
uint32_t field_offset(const BookHeader& h, const PString<N>& s) {
    return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&s) - reinterpret_cast<const uint8_t*>(&h));
}

ImageCheck check_header(const BookHeader& h) {
    if (h.line_count == 0 || h.line_count > kMaxLines) return fault(ImageFault::line_count);
    if (h.section_count > kMaxSectionTitles) return fault(ImageFault::section_count);
    if (h.section_start_count > kMaxSectionStarts) return fault(ImageFault::section_start_count);
    if (h.banner_count > std::size(h.banner_lines)) return fault(ImageFault::banner_count);
    if (h.info_count > std::size(h.info_lines)) return fault(ImageFault::info_count);
    if (h.left_margin > kMaxLeftMargin) return fault(ImageFault::left_margin);

    if (!string_fits(h.title)) return fault(ImageFault::string_length, field_offset(h, h.title));
    for (std::size_t i = 0; i < h.banner_count; ++i)
        if (!string_fits(h.banner_lines[i]))
            return fault(ImageFault::string_length, field_offset(h, h.banner_lines[i]));
    for (std::size_t i = 0; i < h.section_count; ++i)
        if (!string_fits(h.section_titles[i]))
            return fault(ImageFault::string_length, field_offset(h, h.section_titles[i]));
    for (std::size_t i = 0; i < h.info_count; ++i)
        if (!string_fits(h.info_lines[i])) return fault(ImageFault::string_length, field_offset(h, h.info_lines[i]));

    // The top line reads as many starts as there are titles, the output
    // scope as many as the start count says: both must rise within the book.
    std::size_t starts = h.section_count > h.section_start_count ? h.section_count : h.section_start_count;
    uint32_t previous = 0;
    for (std::size_t i = 0; i < starts; ++i) {
        uint32_t start = h.section_starts[i];
        if (start <= previous || start > h.line_count) return fault(ImageFault::section_start, i + 1);
        previous = start;
    }
    return fault(ImageFault::none);
}

ImageCheck check_fragments(const BookImage& image) {
    if (image.header.encoded == 0) return fault(ImageFault::none);  // the table is never read
    for (std::size_t i = 0; i < kFragmentCount; ++i) {
        uint8_t length = image.fragments[i].length;
        if (length < 1 || length > std::size(image.fragments[i].chars))
            return fault(ImageFault::fragment_length, kFirstFragmentCode + i);
    }
    return fault(ImageFault::none);
}

ImageCheck check_lines(const BookImage& image) {
    const BookHeader& h = image.header;
    const LastLineEnds ends = last_line_ends(image);
    for (uint32_t line = 1; line <= h.line_count; ++line) {
        std::size_t area = area_of(h, line);
        std::size_t offset = h.line_offsets[line - 1];
        if (offset >= kAreaSize) return fault(ImageFault::line_offset, line);
        if (ends[area] == kNoLineEnd || offset > ends[area]) return fault(ImageFault::line_end, line);
        if (line_width(image, image.areas[area].bytes + offset) > kMaxLineWidth)
            return fault(ImageFault::line_too_long, line);
    }
    return fault(ImageFault::none);
}

}  // namespace

ImageCheck check_image(const BookImage& image) {
    ImageCheck check = check_header(image.header);
    if (check.fault == ImageFault::none) check = check_fragments(image);
    if (check.fault == ImageFault::none) check = check_lines(image);
    return check;
}

std::string image_fault_message(const ImageCheck& check) {
    const std::string where = std::to_string(check.where);
    std::string what;
    switch (check.fault) {
        case ImageFault::none:
            return "";
        case ImageFault::line_count:
            what = "its line count is out of range";
            break;
        case ImageFault::section_count:
            what = "it names more than 56 sections";
            break;
        case ImageFault::section_start_count:
            what = "it has more than 140 section starts";
            break;
        case ImageFault::section_start:
            what = "section " + where + " starts out of order";
            break;
        case ImageFault::banner_count:
            what = "it has more than 3 banner lines";
            break;
        case ImageFault::info_count:
            what = "it has more than 10 information lines";
            break;
        case ImageFault::left_margin:
            what = "its left margin is wider than 80 columns";
            break;
        case ImageFault::string_length:
            what = "the text at header offset " + where + " overruns its field";
            break;
        case ImageFault::fragment_length:
            what = "fragment " + where + " is not 1 to 6 characters long";
            break;
        case ImageFault::line_offset:
            what = "line " + where + " starts outside its area";
            break;
        case ImageFault::line_end:
            what = "line " + where + " has no line end inside its area";
            break;
        case ImageFault::line_too_long:
            what = "line " + where + " expands to more than 255 characters";
            break;
    }
    return "The book in this program is damaged (" + what + ") and cannot be shown.";
}
