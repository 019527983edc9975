// A tmux server of the test's own, to run a book in a real terminal and
// read its pane back: keys by tmux's names, the rows with or without their
// colours, and the exit status of a program that has ended.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// Single quotes for the shell.
inline std::string shell_quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A tmux server of its own (its socket `name` in the test's folder, no
// configuration file) with one window of 80 x 25, which stays when its
// program ends.
class Tmux {
public:
    explicit Tmux(const std::string& dir, const std::string& name = "tmux") : socket_(dir + "/" + name) {}
    ~Tmux() { run("kill-server"); }

    static bool available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

    // Starts the shell command `command` in the window.
    bool start(const std::string& command) {
        return run("start-server \\; set-option -g remain-on-exit on \\; new-session -d -x 80 -y 25 -s book " +
                   shell_quoted(command));
    }

    // Starts `command` as start() does, and writes its exit code on the
    // pane when it ends, for exit_status(). (tmux's own pane_dead_status
    // stays empty when the pane's terminal closes before tmux reaps the
    // program.)
    bool start_reporting_exit(const std::string& command) {
        return start(command + "; printf '\\n[exit %d]' $?");
    }

    // The exit code written by a program started with start_reporting_exit
    // once it has ended, else -1.
    int exit_status() {
        std::vector<std::string> all = rows(false, true);
        for (auto row = all.rbegin(); row != all.rend(); ++row) {
            int code = -1;
            if (std::sscanf(row->c_str(), "[exit %d]", &code) == 1) return code;
        }
        return -1;
    }

    // Runs a tmux command; true when it succeeded.
    bool run(const std::string& arguments) {
        std::string command =
            "LANG=C.UTF-8 tmux -S " + shell_quoted(socket_) + " -f /dev/null " + arguments + " 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }

    void keys(const std::string& names) { run("send-keys -t book " + names); }
    void literal(const std::string& text) { run("send-keys -t book -l " + shell_quoted(text)); }

    // The pane's rows, with the colours as escape sequences when `escapes`,
    // and those scrolled off above it when `history`.
    std::vector<std::string> rows(bool escapes = false, bool history = false) {
        std::string command = "LANG=C.UTF-8 tmux -S " + shell_quoted(socket_) + " -f /dev/null capture-pane -p " +
                              (escapes ? "-e " : "") + (history ? "-S - " : "") + "-t book 2>/dev/null";
        std::vector<std::string> out;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return out;
        char line[4096];
        while (std::fgets(line, sizeof line, pipe) != nullptr) {
            std::string text = line;
            if (!text.empty() && text.back() == '\n') text.pop_back();
            out.push_back(text);
        }
        pclose(pipe);
        return out;
    }

    // Row `row` (1-based), or "" beyond the pane.
    std::string row(int row, bool escapes = false) {
        std::vector<std::string> all = rows(escapes);
        return row >= 1 && row <= static_cast<int>(all.size()) ? all[static_cast<size_t>(row - 1)] : "";
    }

    std::string screen(bool history = false) {
        std::string out;
        for (const std::string& r : rows(false, history)) out += r + "\n";
        return out;
    }

    // Waits until `ready` holds for the pane.
    template <typename F>
    bool wait(F ready, int timeout_ms = 3000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            if (ready()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    bool wait_row(int row_number, const std::string& text) {
        return wait([&] { return row(row_number) == text; });
    }

    bool wait_text(const std::string& text) {
        return wait([&] { return screen().find(text) != std::string::npos; });
    }

private:
    std::string socket_;
};

}  // namespace e2e
