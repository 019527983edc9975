// Book programs: the image lies in the .octbook section of the program
// file, ELF or PE, and binding replaces exactly that section. The test
// program itself carries the default book, so it serves as the viewer here;
// small hand-built ELF and PE files stand for the other program files.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "binder/binder.h"
#include "image/book.h"

namespace {

std::string own_program() {
    std::string bytes, error;
    EXPECT_TRUE(read_whole_file("/proc/self/exe", kMaxBookProgramBytes, bytes, error)) << error;
    return bytes;
}

TEST(BookProgram, SectionHoldsTheLinkedInImage) {
    const std::string program = own_program();
    std::size_t offset = 0, size = 0;
    ASSERT_TRUE(find_book_section(program, offset, size));
    EXPECT_EQ(size, sizeof(BookImage));
    image_init();
    // The file holds the same bytes the program addresses in memory: the
    // image is initialised data, not zero-fill.
    EXPECT_EQ(std::memcmp(program.data() + offset, book, sizeof(BookImage)), 0);
}

TEST(BookProgram, BindingReplacesOnlyTheSection) {
    const std::string viewer = own_program();
    auto image = std::make_unique<BookImage>();
    std::vector<std::string> errors;
    ASSERT_TRUE(bind_manuscript("@title Bound\nhello\n", "b.txt", *image, errors));
    std::string bound, error;
    ASSERT_TRUE(make_book_program(viewer, *image, bound, error)) << error;
    ASSERT_EQ(bound.size(), viewer.size());

    auto back = std::make_unique<BookImage>();
    ASSERT_TRUE(read_book_program(bound, *back, error)) << error;
    EXPECT_EQ(std::memcmp(back.get(), image.get(), sizeof(BookImage)), 0);
    std::size_t offset = 0, size = 0;
    ASSERT_TRUE(find_book_section(bound, offset, size));
    EXPECT_EQ(bound.substr(0, offset), viewer.substr(0, offset));
    EXPECT_EQ(bound.substr(offset + size), viewer.substr(offset + size));
}

TEST(BookProgram, OtherFilesAreRefused) {
    const std::string viewer = own_program();
    auto image = std::make_unique<BookImage>();
    std::string out, error;
    EXPECT_FALSE(read_book_program("plain text, not a program", *image, error));
    EXPECT_FALSE(error.empty());
    // Cut short anywhere: refused, never read past the end.
    for (std::size_t cut : {std::size_t{20}, std::size_t{64}, viewer.size() / 2, viewer.size() - 1}) {
        std::size_t offset = 0, size = 0;
        bool found = find_book_section(std::string_view(viewer).substr(0, cut), offset, size);
        EXPECT_TRUE(!found || offset + size <= cut) << cut;
    }
}

template <typename T>
void put(std::string& file, std::size_t at, T value) {
    std::memcpy(file.data() + at, &value, sizeof value);
}

// A program file and where its book section's bytes begin.
struct ProgramFile {
    std::string bytes;
    std::size_t data_at = 0;
};

// An ELF64 file of three sections (none, the names, `name`) whose last one
// holds `data_size` bytes of 'x'.
ProgramFile elf_with_section(const std::string& name, std::size_t data_size) {
    const std::string names = std::string("\0.shstrtab\0", 11) + name + '\0';
    const std::size_t data_at = 64 + names.size();
    const std::size_t headers = data_at + data_size;
    std::string file(headers + 3 * 64, '\0');
    file.replace(0, 6, "\177ELF\2\1");
    put<uint64_t>(file, 0x28, headers);
    put<uint16_t>(file, 0x3A, 64);
    put<uint16_t>(file, 0x3C, 3);
    put<uint16_t>(file, 0x3E, 1);
    file.replace(64, names.size(), names);
    file.replace(data_at, data_size, std::string(data_size, 'x'));
    put<uint32_t>(file, headers + 64, 1);  // ".shstrtab", a string table
    put<uint32_t>(file, headers + 64 + 4, 3);
    put<uint64_t>(file, headers + 64 + 0x18, 64);
    put<uint64_t>(file, headers + 64 + 0x20, names.size());
    put<uint32_t>(file, headers + 128, 11);  // `name`, program data
    put<uint32_t>(file, headers + 128 + 4, 1);
    put<uint64_t>(file, headers + 128 + 0x18, data_at);
    put<uint64_t>(file, headers + 128 + 0x20, data_size);
    return {file, data_at};
}

// A PE file with a .text section and then `name`, whose header gives
// `virtual_size` and `raw_size` and that holds `raw_size` bytes of 'x'.
ProgramFile pe_with_section(const std::string& name, uint32_t virtual_size, uint32_t raw_size) {
    const std::size_t pe = 0x80, table = pe + 24 + 240, data_at = 0x400;
    std::string file(data_at + raw_size, '\0');
    file.replace(0, 2, "MZ");
    put<uint32_t>(file, 0x3C, pe);
    file.replace(pe, 4, std::string("PE\0\0", 4));
    put<uint16_t>(file, pe + 4, 0x8664);
    put<uint16_t>(file, pe + 6, 2);
    put<uint16_t>(file, pe + 20, 240);
    file.replace(table, 5, ".text");
    file.replace(table + 40, name.size(), name);
    put<uint32_t>(file, table + 40 + 0x08, virtual_size);
    put<uint32_t>(file, table + 40 + 0x10, raw_size);
    put<uint32_t>(file, table + 40 + 0x14, data_at);
    file.replace(data_at, raw_size, std::string(raw_size, 'x'));
    return {file, data_at};
}

constexpr uint32_t kImage = sizeof(BookImage);

TEST(BookProgram, EveryProgramFileTakesTheBookAndGivesItBack) {
    auto image = std::make_unique<BookImage>();
    std::vector<std::string> errors;
    ASSERT_TRUE(bind_manuscript("@title Bound\nhello\n", "b.txt", *image, errors));
    const struct {
        const char* what;
        ProgramFile program;
        bool fits;
    } cases[] = {
        {"ELF .octbook", elf_with_section(".octbook", kImage), true},
        {"ELF, the earlier name", elf_with_section(".octavo.book", kImage), true},
        {"ELF, a longer name", elf_with_section(".octbook2", kImage), false},
        {"ELF, a section too small", elf_with_section(".octbook", kImage - 1), false},
        // The linker's rounding: to 16 bytes in memory, to 512 in the file.
        {"PE, padded", pe_with_section(".octbook", (kImage + 15) & ~15u, (kImage + 511) & ~511u), true},
        {"PE, no size in memory", pe_with_section(".octbook", 0, (kImage + 511) & ~511u), true},
        {"PE, a section too small", pe_with_section(".octbook", kImage - 2, kImage + 14), false},
        {"PE, a larger image", pe_with_section(".octbook", kImage + 512, kImage + 512), false},
        {"PE, another name", pe_with_section(".octboo", kImage, kImage), false},
    };
    for (const auto& c : cases) {
        const std::string& file = c.program.bytes;
        const std::size_t at = c.program.data_at;
        std::string bound, error;
        EXPECT_EQ(make_book_program(file, *image, bound, error), c.fits) << c.what << ": " << error;
        if (!c.fits) {
            EXPECT_FALSE(error.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(bound.size(), file.size()) << c.what;
        EXPECT_EQ(std::memcmp(bound.data() + at, image.get(), kImage), 0) << c.what;
        EXPECT_EQ(bound.substr(0, at), file.substr(0, at)) << c.what;
        EXPECT_EQ(bound.substr(at + kImage), file.substr(at + kImage)) << c.what;
        auto back = std::make_unique<BookImage>();
        ASSERT_TRUE(read_book_program(bound, *back, error)) << c.what << ": " << error;
        EXPECT_EQ(std::memcmp(back.get(), image.get(), kImage), 0) << c.what;
    }
}

// A file cut short in its headers or its book is no book program, and
// nothing is read past its end.
TEST(BookProgram, ProgramFilesCutShortAreRefused) {
    const std::string elf = elf_with_section(".octbook", kImage).bytes;
    const std::string pe = pe_with_section(".octbook", kImage, kImage).bytes;
    for (const std::string* file : {&elf, &pe}) {
        // Every cut in the headers at either end, a few in the book between.
        const std::size_t size = file->size();
        for (std::size_t cut = 0; cut < size; cut += cut < 0x500 || size - cut <= 0x200 ? 1 : 4099) {
            const std::string part = file->substr(0, cut);  // a copy: ASan sees a read past it
            std::size_t offset = 0, length = 0;
            bool found = find_book_section(part, offset, length);
            EXPECT_TRUE(!found || offset + length <= cut) << cut;
            auto image = std::make_unique<BookImage>();
            std::string error;
            EXPECT_FALSE(read_book_program(part, *image, error)) << cut;
        }
    }
}

}  // namespace
