#pragma once

// What the failure box says (visible_run.hpp shows it): the release's text, a line in plain
// words about what failed, and the report for whoever the user passes it on to.

#include <optional>
#include <string>
#include <string_view>

namespace tovarn {

// Why a step failed, in the system's own words as far as it has them: the system's text for
// the error with its inserts filled, or a failure's fixed text; empty for a value that is
// missing. `names_path` tells whether the path that the step concerns is in the text
// already, as %1 of "%1 is not a valid Win32 application." is.
struct FailureReason {
    std::u16string text;
    bool names_path = false;
};

// The box's line about a failed step: what could not be done (the step's message), the path
// it concerns unless the reason names it, and the reason, on one line:
//   Nie udało się uruchomić procesu Java: C:\Apps\Zolw\jre\bin\javaw.exe is not a valid Win32 application.
//   Nie udało się uruchomić procesu Java (C:\Apps\Zolw\jre\bin\javaw.exe): File not found.
// The reason's own line breaks become spaces.
[[nodiscard]] std::u16string failure_line(std::string_view what, std::optional<std::u16string_view> path,
                                          const FailureReason& reason);

// The text of the failure box: the release's text, a blank line, the line about the failure
// (none for a failure that no step named), a blank line, then the report's lines as
// standard error had them. `report` is the report as written, from its first line feed on,
// without the note line about the backtrace variable. What is absent leaves no blank line.
[[nodiscard]] std::u16string failure_notice_text(std::u16string_view release_text, std::u16string_view line,
                                                 std::string_view report);

}  // namespace tovarn
