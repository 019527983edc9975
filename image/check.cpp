#include "image/check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

/*
 * The image check. Nothing here is kept: the check reads the image once and
 * answers with the first fault. What it guarantees for a sound image is what
 * the readers of the image rely on: every count within its table, every
 * string within its field, every fragment of 1 to 6 characters, and every
 * line starting inside the area that select_area gives it with a carriage
 * return after it in that area, at most 255 stored characters on (after a
 * plain line's marker), so that a walk over a line's bytes stops inside the
 * image. Lines are not expanded: every reader cuts an expansion at 255
 * characters or at the screen's edge. Lines lie back to back, so the next
 * line's start, with the carriage return before it, bounds a line without
 * a search; only a line laid out otherwise is searched for its end.
 */

namespace {

constexpr std::size_t kMaxLineWidth = String255::capacity;  // the line buffer's
constexpr std::size_t kMaxLeftMargin = String80::capacity;  // the margin text's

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

// Whether the stored line at `offset` of `area` is sound: it starts inside
// the area and its line end lies in the area, at most 255 characters (and
// a plain line's marker) on; `next` is the next line's start when it lies
// in the same area (kAreaSize otherwise). The fault, or none.
ImageFault check_line(const TextBlock& area, bool encoded, std::size_t offset, std::size_t next) {
    if (offset >= kAreaSize) return ImageFault::line_offset;
    const bool plain = encoded && area.bytes[offset] == kPlainMarker;
    const std::size_t reach = std::min(kMaxLineWidth + (plain ? 2 : 1), kAreaSize - offset);
    // Another line end before the next start only makes the line shorter.
    if (next > offset && next - offset <= reach && area.bytes[next - 1] == kLineEnd) return ImageFault::none;
    if (std::memchr(area.bytes + offset, kLineEnd, reach) != nullptr) return ImageFault::none;
    const bool ends_later = std::memchr(area.bytes + offset, kLineEnd, kAreaSize - offset) != nullptr;
    return ends_later ? ImageFault::line_too_long : ImageFault::line_end;
}

ImageCheck check_lines(const BookImage& image, AreaChecked area_checked) {
    const BookHeader& h = image.header;
    const bool encoded = h.encoded != 0;
    constexpr std::size_t kLastArea = kAreaCount - 1;
    std::size_t area = 0;
    for (uint32_t line = 1; line <= h.line_count;) {
        // select_area gives a line the first area whose last line is at or
        // after it: as the lines rise, that area never falls, whatever the
        // header says, and it holds every line up to its last one.
        while (area < kLastArea && line > h.area_last_line[area]) ++area;
        const uint32_t last = area == kLastArea ? h.line_count : std::min<uint32_t>(h.line_count, h.area_last_line[area]);
        const TextBlock& block = image.areas[area];
        // Lines lie back to back: a line is sound when the next one starts
        // after it, within 255 characters, right after a line end. Only a
        // line that is laid out otherwise is looked at more closely.
        for (; line < last; ++line) {
            const std::size_t offset = h.line_offsets[line - 1];
            const std::size_t next = h.line_offsets[line];
            if (next > offset && next - offset <= kMaxLineWidth + 1 && next <= kAreaSize &&
                block.bytes[next - 1] == kLineEnd)
                continue;
            if (ImageFault f = check_line(block, encoded, offset, next); f != ImageFault::none) return fault(f, line);
        }
        if (ImageFault f = check_line(block, encoded, h.line_offsets[line - 1], kAreaSize); f != ImageFault::none)
            return fault(f, line);
        if (area_checked != nullptr) area_checked(block);
        ++line;
    }
    return fault(ImageFault::none);
}

}  // namespace

ImageCheck check_image(const BookImage& image, AreaChecked area_checked) {
    ImageCheck check = check_header(image.header);
    if (check.fault == ImageFault::none) check = check_fragments(image);
    if (check.fault == ImageFault::none) check = check_lines(image, area_checked);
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
            what = "line " + where + " holds more than 255 characters";
            break;
    }
    return "The book in this program is damaged (" + what + ") and cannot be shown.";
}
