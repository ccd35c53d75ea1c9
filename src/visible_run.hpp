#pragma once

// What a release adds to a run for the people who start the launcher and for those who
// support it (VisibleSettings): a message box when the runtime is absent, a fatal failure's
// report in a message box once the run has unwound, and the runtime's output kept in a log,
// with the fatal report appended to it. The generated settings name `visible_run` only when
// the release sets one of those inputs; the run sequence reaches it only through them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/win32.hpp"
#include "launch_settings.hpp"
#include "platform/native_path.hpp"
#include "template_expansion.hpp"

namespace tovarn {

struct VisibleRun {
    // The run starts: from here on a fatal report is kept, for the box and the log.
    void (*begin)(const VisibleSettings& settings);
    // The runtime is absent: the runtime-missing box, when the release has a text for it.
    void (*runtime_absent)(const VisibleSettings& settings);
    // The runtime is about to start, the first time or again: the runtime's log, when the
    // release keeps one, is opened for the launcher at `executable_path` the first time (and
    // kept until the run ends), and marked with a line for this start each time. Gives the
    // handle for the runtime's output streams, or NULL: they go to the null device.
    HANDLE (*runtime_starts)(const VisibleSettings& settings, const NativePath& executable_path);
    // The run has ended or unwound, everything it held released: the log is closed, and a
    // fatal report that was kept is shown in the failure box.
    void (*end)(const VisibleSettings& settings);
    // A path that the runtime gets as it is although it may not read it (readable_path.hpp):
    // the log, when the release keeps one, names it in a line after the first start's mark.
    void (*unreadable_path)(const NativePath& path);
};

extern const VisibleRun visible_run;

// The text of the failure box: the release's text, a blank line, then the report's lines as
// standard error had them. `report` is the report as written, from its first line feed on,
// without the note line about the backtrace variable.
[[nodiscard]] std::u16string failure_notice_text(std::u16string_view release_text,
                                                 std::string_view report);

// The log's path for a launcher at `executable_path`: the template expanded, when it gives
// an absolute path; a relative one would name another file for each current folder.
[[nodiscard]] std::optional<NativePath> runtime_log_path(std::u16string_view log_template,
                                                         const NativePath& executable_path,
                                                         VariableLookup variable);

// What the run sequence holds of it: the start when the run starts, the end when the run's
// last owner is released. Without the settings it does nothing at all.
class VisibleRunScope {
public:
    explicit VisibleRunScope(const LaunchSettings& settings) : settings_(settings.visible)
    {
        if (settings_ != nullptr) settings_->run->begin(*settings_);
    }
    ~VisibleRunScope()
    {
        if (settings_ != nullptr) settings_->run->end(*settings_);
    }
    VisibleRunScope(const VisibleRunScope&) = delete;
    VisibleRunScope& operator=(const VisibleRunScope&) = delete;

    void runtime_absent() const
    {
        if (settings_ != nullptr) settings_->run->runtime_absent(*settings_);
    }

    // Before each start of the runtime: the log's handle for it, or NULL.
    [[nodiscard]] HANDLE runtime_starts(const NativePath& executable_path) const
    {
        if (settings_ == nullptr) return nullptr;
        return settings_->run->runtime_starts(*settings_, executable_path);
    }

private:
    const VisibleSettings* settings_;
};

}  // namespace tovarn
