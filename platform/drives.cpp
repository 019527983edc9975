#include "platform/drives.h"

#include <array>
#include <vector>

#include "platform/ems.h"
#include "platform/host_files.h"

/*
 * The drive table: per drive letter its host root, media descriptor, free
 * space override and the current directory it keeps while another drive is
 * current. The current drive's current directory is the process's working
 * directory itself, so relative host names and child programs see it.
 * DOS names become host paths here; the file services in dos_files.cpp open
 * what this module names.
 */

namespace {

struct Drive {
    bool present = false;
    bool private_root = false;  // the root is the private directory, made on demand
    std::string root;
    uint8_t media = kMediaFixedDisk;
    int64_t free_bytes = -1;
    std::string cwd;  // host path; empty: the root (used while not current)
};

struct DriveState {
    std::array<Drive, 26> drives{};
    uint8_t current = 2;
};

constexpr std::size_t kDriveC = 2;

// C: alone, current, its root the private directory made on demand.
DriveState initial_state() {
    DriveState fresh;
    Drive& c = fresh.drives[kDriveC];
    c.present = true;
    c.private_root = true;
    c.media = kMediaFixedDisk;
    fresh.current = kDriveC;
    return fresh;
}

DriveState state = initial_state();
constexpr uint32_t kBytesPerSector = 512;

int letter_index(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z') return -1;
    return letter - 'A';
}

// Drive number in the DOS convention 0 = current, 1 = A: to a table index;
// -1 when that drive does not exist.
int drive_number_index(uint8_t drive) {
    int index = drive == 0 ? state.current : drive - 1;
    if (index < 0 || index >= 26 || !state.drives[index].present) return -1;
    return index;
}

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

std::string join_path(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// The root of a drive, the private directory made when it is due.
const std::string& drive_root(Drive& drive) {
    if (drive.private_root && drive.root.empty()) drive.root = drive_private_root();
    return drive.root;
}

std::vector<std::string> split_components(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (is_separator(c)) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// The entry of `dir` that `name` stands for: the exact name when it exists,
// else the first (in byte order) that equals it without regard to case,
// else `name` itself (a file about to be created).
std::string match_entry(const std::string& dir, const std::string& name) {
    if (host_exists(join_path(dir, name))) return name;
    std::string best;
    for (const std::string& candidate : host_directory_names(dir))
        if (equal_folded(candidate, name) && (best.empty() || candidate < best)) best = candidate;
    return best.empty() ? name : best;
}

DosDevice device_of(std::string_view name) {
    std::size_t cut = name.find_last_of("\\/");
    std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
    if (last.size() >= 2 && last[1] == ':') last.remove_prefix(2);
    std::size_t dot = last.find('.');
    if (dot != std::string_view::npos) last = last.substr(0, dot);
    if (!last.empty() && last.back() == ':') last.remove_suffix(1);
    if (equal_folded(last, "NUL")) return DosDevice::nul;
    if (equal_folded(last, "LPT1") || equal_folded(last, "PRN")) return DosDevice::printer;
    if (equal_folded(last, "EMMXXXX0") && ems_present()) return DosDevice::ems;
    return DosDevice::none;
}

// "C:\..\..\home" for a host directory as seen from drive `index`'s root.
std::string dos_name_of_directory(int index, const std::string& host_dir) {
    std::string name(1, static_cast<char>('A' + index));
    name += ":\\";
    std::string root = drive_root(state.drives[index]);
    if (root.empty()) root = "/";
    std::vector<std::string> from = split_components(host_canonical(root));
    std::vector<std::string> to = split_components(host_canonical(host_dir));
    std::size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;
    std::vector<std::string> parts(from.size() - common, "..");
    parts.insert(parts.end(), to.begin() + static_cast<long>(common), to.end());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) name += '\\';
        name += parts[i];
    }
    return name;
}

}  // namespace

void drives_start() { state = initial_state(); }

void drive_configure(char letter, const DriveConfig& config) {
    int index = letter_index(letter);
    if (index < 0) return;
    Drive& d = state.drives[index];
    d = Drive{};
    d.present = true;
    d.root = config.root;
    d.media = config.media;
    d.free_bytes = config.free_bytes;
}

void drive_remove(char letter) {
    int index = letter_index(letter);
    if (index < 0 || index == state.current) return;
    state.drives[index] = Drive{};
}

std::string drive_private_root() { return host_private_directory(); }

uint8_t dos_current_drive() { return state.current; }

DosResult dos_select_drive(uint8_t drive0) {
    if (drive0 >= 26 || !state.drives[drive0].present) return kDosInvalidDrive;
    if (drive0 == state.current) return kDosOk;
    Drive& target = state.drives[drive0];
    std::string dir = target.cwd.empty() ? drive_root(target) : target.cwd;
    std::string here = host_working_directory();
    if (dir.empty() || !host_change_directory(dir)) return kDosInvalidDrive;
    state.drives[state.current].cwd = here;
    state.current = drive0;
    return kDosOk;
}

DosResult dos_get_current_directory(uint8_t drive, std::string& path) {
    int index = drive_number_index(drive);
    if (index < 0) return kDosInvalidDrive;
    Drive& d = state.drives[index];
    std::string host = index == state.current ? host_working_directory() : d.cwd;
    if (host.empty()) host = drive_root(d);
    path = dos_name_of_directory(index, host);
    return kDosOk;
}

DosResult dos_change_directory(std::string_view path) {
    uint8_t before = state.current;
    if (path.size() >= 2 && path[1] == ':') {
        int index = letter_index(path[0]);
        if (index < 0 || !state.drives[index].present) return kDosInvalidDrive;
        if (dos_select_drive(static_cast<uint8_t>(index)) != kDosOk) return kDosInvalidDrive;
        if (path.size() == 2) return kDosOk;
    }
    HostName host;
    DosResult result = dos_resolve_name(path, host);
    if (result == kDosOk && (host.device != DosDevice::none || !host_change_directory(host.path)))
        result = kDosPathNotFound;
    if (result != kDosOk) dos_select_drive(before);
    return result;
}

DosResult dos_allocation_info(uint8_t drive, DriveAllocation& info) {
    int index = drive_number_index(drive);
    if (index < 0) return kDosInvalidDrive;
    Drive& d = state.drives[index];
    info = DriveAllocation{};
    info.media = d.media;
    if (d.free_bytes >= 0) {
        // A test's figure, reported in one-byte units so that the product is exact.
        info.bytes_per_sector = 1;
        info.sectors_per_cluster = 1;
        info.free_clusters = static_cast<uint64_t>(d.free_bytes);
        info.total_clusters = info.free_clusters;
        return kDosOk;
    }
    const std::string& root = drive_root(d);
    uint64_t block = 0, free_blocks = 0, total_blocks = 0;
    if (root.empty() || !host_disk_space(root, block, free_blocks, total_blocks)) return kDosInvalidDrive;
    info.bytes_per_sector = kBytesPerSector;
    info.sectors_per_cluster = block >= kBytesPerSector ? static_cast<uint32_t>(block / kBytesPerSector) : 1;
    uint64_t cluster = static_cast<uint64_t>(info.sectors_per_cluster) * kBytesPerSector;
    info.free_clusters = free_blocks * block / cluster;
    info.total_clusters = total_blocks * block / cluster;
    return kDosOk;
}

int64_t dos_disk_free(uint8_t drive) {
    DriveAllocation info;
    if (dos_allocation_info(drive, info) != kDosOk) return -1;
    return static_cast<int64_t>(info.free_clusters * info.sectors_per_cluster * info.bytes_per_sector);
}

DosResult dos_resolve_name(std::string_view name, HostName& out) {
    out = HostName{};
    if (name.empty()) return kDosPathNotFound;
    out.drive = state.current;
    out.device = device_of(name);
    if (out.device != DosDevice::none) {
        out.path = std::string(name);
        return kDosOk;
    }
    // A host's own path, and on a host with drive letters a drive the
    // machine does not have, name the host's files as they stand.
    std::string whole(name);
    bool no_such_drive = name.size() >= 2 && name[1] == ':' &&
                         (letter_index(name[0]) < 0 || !state.drives[letter_index(name[0])].present);
    if (host_path_is_own(whole) || (no_such_drive && host_path_is_absolute(whole))) {
        out.path = whole;
        return kDosOk;
    }
    std::string_view rest = name;
    bool drive_given = false;
    if (name.size() >= 2 && name[1] == ':') {
        int index = letter_index(name[0]);
        if (index < 0 || !state.drives[index].present) return kDosPathNotFound;
        out.drive = static_cast<uint8_t>(index);
        drive_given = true;
        rest.remove_prefix(2);
    }
    Drive& drive = state.drives[out.drive];
    std::string base;
    if (!rest.empty() && (rest[0] == '\\' || (rest[0] == '/' && drive_given))) {
        base = drive_root(drive);
        if (base.empty()) return kDosPathNotFound;
    } else if (!rest.empty() && rest[0] == '/') {
        base = "/";
    } else if (out.drive != state.current) {
        base = drive.cwd.empty() ? drive_root(drive) : drive.cwd;
        if (base.empty()) return kDosPathNotFound;
    }
    std::string path = base;
    for (const std::string& part : split_components(rest)) {
        if (part == ".") continue;
        path = join_path(path, part == ".." ? part : match_entry(path, part));
    }
    out.path = path.empty() ? "." : path;
    return kDosOk;
}

DosResult dos_full_path(std::string_view name, std::string& path) {
    HostName host;
    DosResult result = dos_resolve_name(name, host);
    if (result != kDosOk) return result;
    if (host.device != DosDevice::none || host_path_is_absolute(host.path)) {
        path = host.path;
    } else {
        std::string here = host_working_directory();
        if (here.empty()) return kDosPathNotFound;
        path = host.path == "." ? here : join_path(here, host.path);
    }
    return kDosOk;
}
