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
#include "platform/runtime_log_text.hpp"
#include "template_expansion.hpp"

namespace tovarn {

struct VisibleRun {
    // The run starts: from here on a fatal report is kept, for the box and the log.
    void (*begin)(const VisibleSettings& settings);
    // The runtime is absent: the runtime-missing box, when the release has a text for it.
    void (*runtime_absent)(const VisibleSettings& settings);
    // The runtime is about to start from `plan`, the first time or again: the failure box
    // names the plan's paths from here on (the plan outlives every start), and the runtime's
    // log, when the release keeps one, is opened for the launcher at `executable_path` the
    // first time (and kept until the run ends), and marked with a line for this start each
    // time. Gives the handle for the runtime's output streams, or NULL: they go to the null
    // device.
    HANDLE (*runtime_starts)(const VisibleSettings& settings, const NativePath& executable_path,
                             const LaunchPlan& plan);
    // The run has ended or unwound, everything it held released: the log is closed, and a
    // fatal report that was kept is shown in the failure box.
    void (*end)(const VisibleSettings& settings);
    // The runtime has ended with `exit_code`, and `follow_up` is what the launcher does next:
    // the log, when it is open, gets a line that says so. (Last, so that the members above
    // keep their places in every image, the default one's included.)
    void (*runtime_ended)(const VisibleSettings& settings, std::uint32_t exit_code, RunFollowUp follow_up);
};

extern const VisibleRun visible_run;

// A path that the runtime gets as it is although it may not read it (readable_path.hpp): the
// log, when the release keeps one, names it in a line after the first start's mark. Only the
// settings of a release with short paths name it (VisibleSettings::unreadable_path).
void note_unreadable_path(const NativePath& path);

// The path that a failed start or wait of the runtime concerns: the runtime's program, or the
// folder it was to start in when the system finds a folder name invalid (as for a folder
// that does not exist).
[[nodiscard]] const NativePath& failure_subject(const LaunchPlan& plan, const Failure& failure);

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
    [[nodiscard]] HANDLE runtime_starts(const NativePath& executable_path, const LaunchPlan& plan) const
    {
        if (settings_ == nullptr) return nullptr;
        return settings_->run->runtime_starts(*settings_, executable_path, plan);
    }

private:
    const VisibleSettings* settings_;
};

}  // namespace tovarn
