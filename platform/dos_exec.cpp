#include "platform/dos_exec.h"

#include <cstdlib>

#include "platform/drives.h"
#include "platform/host.h"
#include "platform/host_programs.h"

/*
 * Running a child program: the name goes through the drive table, the
 * tail through the C start-up splitting, and the host's program services
 * (host_programs.h) start the child directly with the display, environment
 * and working directory of the viewer. Those services also keep the
 * interrupt handlers from before the run-time installed its own, for the
 * exchange around a program run.
 */

namespace {

ExecStandIn stand_in = nullptr;
uint16_t last_exit_code = 0;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void dos_exec_start() {
    // Only true when a session ended between the two exchanges; one more exchange puts the
    // program's own handlers back in force.
    if (interrupt_handlers_exchanged()) exchange_interrupt_handlers();
    last_exit_code = 0;
    stand_in = nullptr;
}

void dos_exec_set_stand_in(ExecStandIn replacement) { stand_in = replacement; }

DosResult dos_exec(std::string_view program, std::string_view command_tail) {
    HostName host_name;
    DosResult result = dos_resolve_name(program, host_name);
    if (result != kDosOk) return result;
    // A device name, such as the printer, is never a program.
    if (host_name.device != DosDevice::none) return kDosAccessDenied;
    std::string path = host_name.path;
    result = host_program_find(path);
    if (result != kDosOk) return result;

    // Everything from the first carriage return on is dropped; with none, find gives npos and
    // substr keeps the whole tail.
    std::string_view tail = command_tail.substr(0, command_tail.find('\r'));
    if (tail.size() > kCommandTailMax) tail = tail.substr(0, kCommandTailMax);
    std::vector<std::string> args = split_command_tail(tail);
    host().present();
    host().suspend();
    if (stand_in != nullptr)
        last_exit_code = stand_in(path, args);
    else
        result = host_program_run(path, args, last_exit_code);
    // Reached on both paths, so the display comes back even when the child could not be run.
    host().resume();
    return result;
}

uint16_t dos_exit_code() { return last_exit_code; }

std::vector<std::string> split_command_tail(std::string_view tail) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = tail.size();
    for (;;) {
        while (i < n && is_blank(tail[i])) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        // Inside quotes a blank or tab belongs to the argument.
        while (i < n && (quoted || !is_blank(tail[i]))) {
            char c = tail[i];
            if (c == '\\') {
                // The whole run of backslashes is counted first: in a\\\"b the run of 3 before the
                // quote gives one backslash and a literal quote, a\"b; a run of 2 gives one
                // backslash and the quote then groups.
                std::size_t run = 0;
                while (i < n && tail[i] == '\\') {
                    ++run;
                    ++i;
                }
                if (i < n && tail[i] == '"') {
                    arg.append(run / 2, '\\');
                    if (run % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    // Backslashes not before a quote stay as they are, so c:\dir\x keeps its
                    // backslashes.
                    arg.append(run, '\\');
                }
            } else if (c == '"') {
                // Two quotes inside quotes give one: "a""b" gives a"b, with the last quote closing
                // the group.
                if (quoted && i + 1 < n && tail[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += c;
                ++i;
            }
        }
        // An argument made only of quotes, such as "", still adds an empty string.
        args.push_back(arg);
    }
    return args;
}

std::string dos_environment(std::string_view name) {
    std::string key(name);
    // The name is tried as given, then upper-cased, so path finds PATH where the host's names are
    // case-sensitive.
    const char* value = std::getenv(key.c_str());
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (value == nullptr) value = std::getenv(key.c_str());
    if (value == nullptr) return std::string();
    // The comparison uses the upper-cased key, so path is translated too.
    if (key != "PATH") return value;
    // DOS separates PATH entries with ";", the host perhaps otherwise.
    std::string dos_path, entry;
    std::string_view host_path(value);
    bool first = true;
    // The loop runs to size inclusive so the last entry is flushed; with ':' as the separator,
    // /bin::/usr/bin gives /bin;.;/usr/bin, and an empty value gives ".".
    for (std::size_t i = 0; i <= host_path.size(); ++i) {
        if (i < host_path.size() && host_path[i] != kHostPathListSeparator) {
            entry += host_path[i];
            continue;
        }
        if (!first) dos_path += ';';
        dos_path += entry.empty() ? "." : entry;
        entry.clear();
        first = false;
    }
    return dos_path;
}

std::string join_command_line(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty()) line += ' ';
        // An empty argument is quoted too, so it comes back as "" instead of vanishing.
        if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
            line += arg;
            continue;
        }
        line += '"';
        std::size_t backslashes = 0;
        for (char c : arg) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Backslashes before a quote are doubled, and the quote escaped.
            line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(backslashes * 2, '\\');  // before the closing quote
        line += '"';
    }
    return line;
}
