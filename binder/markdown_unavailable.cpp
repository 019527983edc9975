#include "binder/markdown.h"

/*
 * The Markdown reader of a binder built without the Markdown parser (the
 * Windows binder): manuscripts and plain texts bind, Markdown is refused.
 */

bool read_markdown(std::string_view, std::string_view file_name, const SourceOptions&, Manuscript&,
                   std::vector<std::string>& messages) {
    messages.push_back(std::string(file_name) +
                       ": error: this octavo-bind reads no Markdown; Markdown needs the Linux binder");
    return false;
}
