#pragma once

// What a release sets of the launch: one value, given to the run as a parameter. Each
// member's default is the launcher as it is without any release input, so `LaunchSettings{}`
// is that launcher. The release's own value is written by the configure step into one
// generated source (release_settings.hpp declares it); nothing else reads the release
// inputs. A new setting is a new member with its default here.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/launch_request.hpp"

namespace tovarn {

// The launcher's own arguments, for a release that passes them on after the main class.
using ArgumentSource = std::vector<std::u16string> (*)();

// The code that shows the message boxes and keeps the runtime's log (visible_run.hpp).
// Portable code never looks into it.
struct VisibleRun;

// The size above which the runtime's log is set aside at start when the release names no
// other: 10 MiB.
inline constexpr std::uint64_t default_runtime_log_limit = 10u << 20;

// What makes a run visible to the people who start the launcher and to those who support
// it. Only a release that sets one of these has them, so only its image holds their code.
struct VisibleSettings {
    // The title of the launcher's message boxes: the product name.
    std::u16string_view product_name = {};

    // Whether a fatal failure's report is also shown in a message box, after failure_text
    // and a blank line, once standard error has it.
    bool failure_dialog = false;
    // Whether each box reads from right to left: its text's first strong character is written
    // right to left, as the configure step finds. A failure box whose text has none reads as
    // its line and report do, left to right.
    bool failure_text_right_to_left = false;
    bool runtime_missing_text_right_to_left = false;
    std::u16string_view failure_text = {};

    // Shown in a message box when the runtime is absent; empty: the launcher ends in silence.
    std::u16string_view runtime_missing_text = {};

    // The file that the runtime's standard output and error are appended to, as a template;
    // empty, unresolved or not an absolute path when expanded: the null device. At start a
    // log larger than runtime_log_limit bytes is set aside as <name>.1.
    std::u16string_view runtime_log = {};
    std::uint64_t runtime_log_limit = default_runtime_log_limit;

    // The code that does it: visible_run, which the generated settings name.
    const VisibleRun* run = nullptr;

    // For a release that gives the runtime short paths: where the plan notes a path that the
    // runtime gets as it is although it may not read it, for the log to name
    // (note_unreadable_path); none in any other, whose image then holds none of that code.
    void (*unreadable_path)(const NativePath& path) = nullptr;
};

// The class whose main method the runtime runs when the release names no other.
inline constexpr std::u16string_view default_main_class = u"qv.molvex.qv.zavodesktop.Launcher";

// The runtime's programs in jre\bin: the windowed one, which opens no console, and the one a
// console launcher starts to share its console.
inline constexpr std::u16string_view windowed_program_file_name = u"javaw.exe";
inline constexpr std::u16string_view console_program_file_name = u"java.exe";

// What the launcher's exit status is once the runtime has ended.
enum class ExitStatus {
    Zero,     // 0, whatever the runtime's exit code
    Runtime,  // the runtime's exit code, all 32 bits
};

// How often a runtime that keeps asking for a restart is started again: `quick_restarts`
// times in a row after runs shorter than `quick_run_ms` each; a longer run starts the count
// again.
struct RestartLimit {
    std::uint32_t quick_restarts = 5;
    std::uint32_t quick_run_ms = 10000;
};

// Restarts: the runtime's exit code that asks for the runtime to be started again from the
// same plan, their bound, and the clock that measures each run in milliseconds (one that
// only goes forward).
struct Restarts {
    std::uint32_t exit_code = 0;
    RestartLimit limit = {};
    std::uint64_t (*clock_ms)() = nullptr;
};

struct LaunchSettings {
    // The class whose main method the runtime runs.
    std::u16string_view main_class = default_main_class;

    // The runtime's own options, each one argument, in order, before everything else. Each
    // is a template (template_expansion.hpp); one that is unresolved is left out.
    std::span<const std::u16string_view> runtime_options = {};

    // Where the arguments passed on after the main class come from. None: the launcher's
    // own command line is not read at all. Only a release that passes its arguments on
    // names a source, so only its image refers to the code that reads the command line.
    ArgumentSource forwarded_arguments = nullptr;

    // Options files for the runtime, as templates of their paths. Each that names an
    // existing file (not a folder) is passed, in order, as @<path> after the runtime
    // options; the launcher itself never reads one.
    std::span<const std::u16string_view> user_options_files = {};

    // The folder the runtime starts in, as a template. Empty, or unresolved, or not an
    // absolute path when expanded: the launcher's own current folder, inherited.
    std::u16string_view working_folder = {};

    // The runtime's program in jre\bin, the file whose presence the plan tests.
    std::u16string_view program_file_name = windowed_program_file_name;

    // The runtime's standard output and error: the null device, the launcher's own (a
    // console launcher's), or the runtime's log (see VisibleSettings). Standard input is
    // always the launcher's own.
    StreamChoice runtime_stdout = StreamChoice::Null;
    StreamChoice runtime_stderr = StreamChoice::Null;

    // For a console launcher: what it does about Ctrl+C, Ctrl+Break and the console's close,
    // and how it starts the runtime on its console. None: nothing; only a console launcher's
    // image refers to that code, and imports the calls it makes.
    const ConsoleControl* console_control = nullptr;

    // The launcher's exit status after the runtime has ended.
    ExitStatus exit_status = ExitStatus::Zero;

    // Whether a path that the runtime could not read as it is (readable_path.hpp) is given in
    // its short form: the launcher's folder, wherever the runtime reads it (its program, its
    // home, the class path, {app}), and a forwarded document. The plan that does it,
    // release_readable_plan (readable_plan.hpp), only such a release's settings define.
    bool short_paths = false;

    // Whether the launcher itself refuses a command line longer than CreateProcessW takes,
    // rather than leave it to the host (Windows refuses it; Wine cuts it short and starts the
    // runtime). Set for a release whose command line can hold more than the launcher's own
    // folder twice; from that alone a line passes the limit only with a folder of some 16,000
    // units, from which no host starts a program.
    bool limit_command_line = false;

    // When the runtime is started again. None: never; only the image of a release that
    // restarts refers to its clock.
    const Restarts* restarts = nullptr;

    // The message boxes and the runtime's log; none: the launcher shows nothing and keeps
    // nothing, as above.
    const VisibleSettings* visible = nullptr;
};

}  // namespace tovarn
