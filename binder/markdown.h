// The Markdown reader: CommonMark with GitHub's tables and strikethrough,
// laid out as a console book. A binder built without the Markdown parser
// (markdown_unavailable.cpp in place of markdown.cpp) refuses Markdown
// with a message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "binder/binder.h"

// Reads a Markdown file into the lines and sections of a book; messages as
// parse_manuscript gives them, placed in the Markdown source.
bool read_markdown(std::string_view text, std::string_view file_name, const SourceOptions& options, Manuscript& out,
                   std::vector<std::string>& messages);
