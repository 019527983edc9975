// The machines a book can be bound for, and the choice among the viewer
// programs that octavo-bind carries: one per target it was built with.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Every target a book can be made for, by the name --target takes.
inline constexpr const char* kBookTargets[] = {"linux-x86_64", "linux-aarch64", "windows-x86_64"};

// A viewer program carried by the binder, and the target it runs on.
struct CarriedViewer {
    const char* target;
    std::string_view program;
};

// The viewer for `target` among `count` carried ones; nullptr with a message
// when the name is no target (`unknown` true: a usage error) or when this
// binder was built without that target's viewer.
const CarriedViewer* choose_viewer(const CarriedViewer* viewers, std::size_t count, std::string_view target,
                                   bool& unknown, std::string& error);

// The names of `count` carried viewers' targets, "a, b, c".
std::string carried_targets(const CarriedViewer* viewers, std::size_t count);
