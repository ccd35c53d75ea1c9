// How the launcher's own work grows with its input: the environment turned into the
// child's block, paths composed and converted, the command line built. Each benchmark
// reports its cost per item (per variable, per UTF-16 unit), so that a curve worse than
// linear (or n log n for the sorted block) shows as a per-item cost that climbs. The
// per_item counter is seconds per item of processor time, printed with an SI prefix.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <compare>
#include <random>
#include <string>
#include <vector>

#include "ascii_names.hpp"
#include "platform/command_line.hpp"
#include "platform/environment.hpp"
#include "platform/native_path.hpp"

namespace {

using tovarn::EnvironmentMap;
using tovarn::NativePath;

// The system's ordinal case-insensitive order, reduced to ASCII: the work per entry is
// the same, and the benchmark needs no Windows.
constexpr auto ascii_folded_order = tovarn::testing::ascii_ordinal_ignoring_case;

// The fastest of the repetitions: other work on the machine only ever adds time, so the
// least time is the estimate that it disturbs least.
double fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// Items per iteration, as it is, and processor time per item, shown with an SI prefix.
void count_items(benchmark::State& state, std::size_t items)
{
    state.counters["items"] = static_cast<double>(items);
    state.counters["per_item"] = benchmark::Counter(
        static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::u16string ascii(std::string_view text) { return {text.begin(), text.end()}; }

// A raw block as GetEnvironmentStringsW lays it out: n variables in an order that is not
// the sorted one, names of 8 to 20 units, values of about 40.
std::u16string raw_environment(std::size_t n)
{
    std::mt19937 random(12345);
    std::vector<std::u16string> entries;
    entries.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::u16string name = ascii("VAR_");
        for (std::size_t k = random() % 12; k > 0; --k) name.push_back(static_cast<char16_t>(u'A' + random() % 26));
        name += ascii(std::to_string(i));
        std::u16string value = ascii("C:\\Program Files\\Vendor\\Product ") + ascii(std::to_string(random()));
        entries.push_back(name + u'=' + value);
    }
    std::shuffle(entries.begin(), entries.end(), random);
    std::u16string block;
    for (const auto& entry : entries) {
        block += entry;
        block.push_back(u'\0');
    }
    block.push_back(u'\0');
    return block;
}

// The child's environment from the launcher's: read into the map, JAVA_HOME set, block
// built; what child_environment and build_environment_block do, with the system's
// comparator replaced.
void BM_EnvironmentBlock(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::u16string raw = raw_environment(n);
    const std::u16string java_home = ascii("C:\\Program Files\\TovarnLauncher\\jre");
    for (auto _ : state) {
        EnvironmentMap map(ascii_folded_order);
        tovarn::add_environment_entries(map, raw.c_str());
        map.set(u"JAVA_HOME", java_home);
        auto block = tovarn::build_environment_block(map);
        benchmark::DoNotOptimize(block);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    count_items(state, n);
}
BENCHMARK(BM_EnvironmentBlock)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->ComputeStatistics("min", fastest);

// The block alone, from a map already built.
void BM_EnvironmentBlockOnly(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::u16string raw = raw_environment(n);
    EnvironmentMap map(ascii_folded_order);
    tovarn::add_environment_entries(map, raw.c_str());
    for (auto _ : state) {
        auto block = tovarn::build_environment_block(map);
        benchmark::DoNotOptimize(block);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    count_items(state, n);
}
BENCHMARK(BM_EnvironmentBlockOnly)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->ComputeStatistics("min", fastest);

// A drive path of about `units` units: components of 1 to 12 units, some of them with
// Polish letters, one with a surrogate pair and, every so often, an unpaired surrogate.
NativePath long_path(std::size_t units)
{
    std::mt19937 random(777);
    static const char16_t letters[] = u"abcdefghijklmnopqrstuvwxyzĄąĆćĘęŁłŃńÓóŚśŹźŻż ";
    NativePath path{ascii("C:\\")};
    std::size_t component = 0;
    while (path.units.size() + 2 < units) {
        if (component > 0 && component % 12 == 0) {
            path.units.push_back(u'\\');
            component = 0;
            continue;
        }
        const auto pick = random() % 64;
        if (pick == 0) {
            path.units += u"\U0001F600";
        } else if (pick == 1) {
            path.units.push_back(u'\xD800');
        } else {
            path.units.push_back(letters[random() % (std::size(letters) - 1)]);
        }
        ++component;
    }
    while (path.units.size() < units) path.units.push_back(u'x');
    return path;
}

void per_unit(benchmark::State& state, std::size_t units)
{
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * units));
    count_items(state, units);
}

void BM_JoinPath(benchmark::State& state)
{
    const auto units = static_cast<std::size_t>(state.range(0));
    const NativePath base = long_path(units);
    for (auto _ : state) {
        NativePath joined = tovarn::join_path(base, u"javaw.exe");
        benchmark::DoNotOptimize(joined);
    }
    per_unit(state, units);
}

void BM_ParentFolder(benchmark::State& state)
{
    const auto units = static_cast<std::size_t>(state.range(0));
    NativePath path = long_path(units);
    path.units += u"\\start.exe";
    for (auto _ : state) {
        auto parent = tovarn::parent_folder(path);
        benchmark::DoNotOptimize(parent);
    }
    per_unit(state, units);
}

void BM_ToLossyText(benchmark::State& state)
{
    const auto units = static_cast<std::size_t>(state.range(0));
    const NativePath path = long_path(units);
    for (auto _ : state) {
        auto text = tovarn::to_lossy_text(path);
        benchmark::DoNotOptimize(text);
    }
    per_unit(state, units);
}

// The program path and the three arguments together hold about `units` units; the class
// path has spaces (so it is quoted), backslashes and, in this worst case, quotation marks.
void BM_BuildCommandLine(benchmark::State& state)
{
    const auto units = static_cast<std::size_t>(state.range(0));
    const NativePath folder = long_path(units / 2);
    std::u16string program = folder.units + u"\\jre\\bin\\javaw.exe";
    std::u16string class_path = folder.units;
    for (std::size_t i = 0; i < class_path.size(); i += 17) class_path[i] = u'"';
    class_path += u"\\lib\\*";
    const std::vector<std::u16string> arguments{u"-cp", class_path, u"qv.molvex.qv.zavodesktop.Launcher"};
    const std::size_t total = program.size() + class_path.size() + 36;
    for (auto _ : state) {
        auto line = tovarn::build_command_line(program, arguments);
        benchmark::DoNotOptimize(line);
    }
    per_unit(state, total);
}

#define TOVARN_PATH_SIZES ->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Arg(32000)->ComputeStatistics("min", fastest)
BENCHMARK(BM_JoinPath) TOVARN_PATH_SIZES;
BENCHMARK(BM_ParentFolder) TOVARN_PATH_SIZES;
BENCHMARK(BM_ToLossyText) TOVARN_PATH_SIZES;
BENCHMARK(BM_BuildCommandLine) TOVARN_PATH_SIZES;

}  // namespace

BENCHMARK_MAIN();
