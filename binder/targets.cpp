#include "binder/targets.h"

/*
 * The book targets. A binder carries the viewer of each target whose
 * compiler was present when it was built; the table of those lives in the
 * program (generated beside octavo-bind), this module only chooses.
 */

static std::string list_of(const char* const* names, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out += ", ";
        out += names[i];
    }
    return out;
}

// The viewer for `target` among the carried ones.
const CarriedViewer* choose_viewer(const CarriedViewer* viewers, std::size_t count, std::string_view target,
                                   bool& unknown, std::string& error) {
    unknown = true;
    for (const char* name : kBookTargets) unknown = unknown && target != name;
    if (unknown) {
        error = "unknown target \"" + std::string(target) + "\"; the targets are " +
                list_of(kBookTargets, std::size(kBookTargets));
        return nullptr;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (target == viewers[i].target && !viewers[i].program.empty()) return &viewers[i];
    error = "this octavo-bind was built without the viewer for " + std::string(target);
    std::string carried = carried_targets(viewers, count);
    error += carried.empty() ? "" : " (it carries " + carried + ")";
    return nullptr;
}

// The names of the carried viewers' targets.
std::string carried_targets(const CarriedViewer* viewers, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (viewers[i].program.empty()) continue;
        if (!out.empty()) out += ", ";
        out += viewers[i].target;
    }
    return out;
}
