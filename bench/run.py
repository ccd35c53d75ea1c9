#!/usr/bin/env python3
"""Runs the launcher's benchmarks and writes up what they show.

Lays out an application folder with the stand-in runtime, starts the harness under Wine
for the start and round-trip runs and for the waiting runs, reads the launcher's PE
headers and link map, runs the native micro-benchmarks, prints the summary and appends a
dated section to bench/RESULTS.md. With --compare BUILD it also starts the launcher of
that build folder from the same application folder, in turn with the default launcher,
and gives the ratio of their start latencies. Every figure comes from this run.
"""

import argparse
import csv
import datetime
import json
import math
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import time
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
NAMES = {
    "A": "(a) runtime started directly",
    "B": "(b) minimal launcher",
    "C": "(c) batch file, cmd.exe /c",
    "D": "(d) TovarnLauncher.exe",
}


def wine_env(prefix):
    env = dict(os.environ)
    env["WINEPREFIX"] = str(prefix)
    env.setdefault("WINEDEBUG", "-all")
    env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=;winemenubuilder.exe=d")
    return env


def wine_path(path):
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


def run_wine(prefix, *args):
    cmd = [str(TOP / "tools" / "wine-run"), *map(str, args)]
    subprocess.run(cmd, env=wine_env(prefix), check=True)


def read_tsv(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def stats(values):
    return statistics.median(values), min(values), max(values)


def ms(us):
    return f"{us / 1000:.1f}"


# --- what the harness measured -------------------------------------------------------

def start_section(rows, pause_ms, out):
    by = {k: [r for r in rows if r["variant"] == k] for k in NAMES}
    med = {}
    out.append("### 1-2. Start-to-runtime latency and round trip (runtime exits at once)\n")
    out.append(f"Counted runs per program: {len(by['A'])} (after the warm-up), interleaved A B C D, "
               f"with a pause of {pause_ms} ms before each start.\n")
    out.append("| program | latency median ms | min | max | round trip median ms | min | max | until the runtime's process was created, median ms |")
    out.append("|---|---:|---:|---:|---:|---:|---:|---:|")
    for k, name in NAMES.items():
        lat = stats([float(r["latency_us"]) for r in by[k]])
        rt = stats([float(r["round_trip_us"]) for r in by[k]])
        created = statistics.median(float(r["until_created_us"]) for r in by[k])
        med[k] = (lat[0], rt[0])
        out.append(f"| {name} | {ms(lat[0])} | {ms(lat[1])} | {ms(lat[2])} | "
                   f"{ms(rt[0])} | {ms(rt[1])} | {ms(rt[2])} | {ms(created)} |")
    out.append("")
    out.append("The last column splits the latency: from the start to the moment the system created "
               "the runtime's process (its creation time, against the harness's clock read with "
               "GetSystemTimePreciseAsFileTime before CreateProcessW); the rest is the runtime's own "
               "start until its first instruction.\n")
    ratios = {}
    for i, what in enumerate(("latency", "round trip")):
        ratios[what] = {
            "d/b": med["D"][i] / med["B"][i],
            "d/c": med["D"][i] / med["C"][i],
            "b/c": med["B"][i] / med["C"][i],
            "d-a": med["D"][i] - med["A"][i],
            "b-a": med["B"][i] - med["A"][i],
        }
    out.append("| ratio of medians | latency | round trip |")
    out.append("|---|---:|---:|")
    for key, label in (("d/b", "(d)/(b)"), ("d/c", "(d)/(c)"), ("b/c", "(b)/(c)")):
        out.append(f"| {label} | {ratios['latency'][key]:.3f} | {ratios['round trip'][key]:.3f} |")
    out.append(f"| (d) - (a), ms | {ms(ratios['latency']['d-a'])} | {ms(ratios['round trip']['d-a'])} |")
    out.append(f"| (b) - (a), ms | {ms(ratios['latency']['b-a'])} | {ms(ratios['round trip']['b-a'])} |")
    out.append("")
    return ratios


def wait_section(rows, short_ms, long_ms, out):
    out.append(f"### 3. Cost while waiting (runtime runs {short_ms / 1000:g} s and {long_ms / 1000:g} s)\n")
    harness_times = all(r["process_cpu_is_harness"] == "1" for r in rows)
    out.append(f"Runs per program and runtime length: {len([r for r in rows if r['variant'] == 'D' and int(r['sleep_ms']) == short_ms])}, "
               "interleaved (b) short, (d) short, (b) long, (d) long.\n")
    out.append("Processor time, user + kernel, ms (medians; min-max). *Main thread*: GetThreadTimes on the "
               "started program's main-thread handle after it exited. *During the wait*: the "
               "system process list sampled 0.3 s after the runtime started and 0.2 s before it "
               "ended, late minus early. *GetProcessTimes*: on the process handle after exit.\n")
    out.append("| program | runtime | main thread | during the wait | GetProcessTimes | threads |")
    out.append("|---|---:|---:|---:|---:|---:|")
    cpu = {}
    for k in ("B", "D"):
        for sleep in (short_ms, long_ms):
            sel = [r for r in rows if r["variant"] == k and int(r["sleep_ms"]) == sleep]
            thread = stats([float(r["thread_cpu_us"]) for r in sel])
            during = stats([float(r["late_cpu_us"]) - float(r["early_cpu_us"]) for r in sel])
            proc = stats([float(r["process_cpu_us"]) for r in sel])
            threads = max(int(r["threads"]) for r in sel)
            cpu[(k, sleep)] = (thread, during)
            proc_text = "n/a (Wine: the harness's own)" if harness_times else f"{ms(proc[0])}"
            out.append(f"| {NAMES[k]} | {sleep / 1000:g} s | {ms(thread[0])} ({ms(thread[1])}-{ms(thread[2])}) | "
                       f"{ms(during[0])} ({ms(during[1])}-{ms(during[2])}) | {proc_text} | {threads} |")
    out.append("")
    if harness_times:
        out.append("Under Wine, GetProcessTimes on a handle to another process returns the calling "
                   "process's own times (checked in every run against the harness's own figures), "
                   "so the launcher's times are read from its main thread, which is its only thread, "
                   "and from the system process list. Wine counts processor time in 10 ms ticks.\n")
    out.append("Memory while the runtime runs (0.3 s after its start), bytes, medians:\n")
    out.append("| program | peak working set | working set | private bytes (PagefileUsage) | PrivateUsage |")
    out.append("|---|---:|---:|---:|---:|")
    mem = {}
    for k in ("B", "D"):
        sel = [r for r in rows if r["variant"] == k]
        peak = statistics.median(int(r["peak_working_set"]) for r in sel)
        ws = statistics.median(int(r["working_set"]) for r in sel)
        priv = statistics.median(int(r["pagefile_bytes"]) for r in sel)
        pu = statistics.median(int(r["private_bytes"]) for r in sel)
        mem[k] = (peak, ws, priv)
        out.append(f"| {NAMES[k]} | {peak:,.0f} | {ws:,.0f} | {priv:,.0f} | {pu:,.0f} |")
    out.append("")
    out.append(f"(d) - (b): peak working set {mem['D'][0] - mem['B'][0]:+,.0f} bytes, "
               f"private bytes {mem['D'][2] - mem['B'][2]:+,.0f} bytes. Under Wine the working set is the "
               "resident set of the whole Unix process, Wine's own libraries included, and "
               "PrivateUsage reads 0; PagefileUsage is the commit charge that Windows reports in both.\n")
    return cpu, mem


# --- two launchers compared -------------------------------------------------------------

def build_cache(build):
    """The release inputs of a build folder that the comparison needs, as its cache holds them."""
    cache = {}
    for line in (Path(build) / "CMakeCache.txt").read_text(errors="replace").splitlines():
        m = re.match(r"^(TOVARN_DIST_DIR|TOVARN_OUTPUT_NAME|TOVARN_WORKING_FOLDER):[A-Z]+=(.*)$", line)
        if m:
            cache[m.group(1)] = m.group(2)
    return cache


def built_launcher(build):
    """The launcher that a build folder makes, <TOVARN_DIST_DIR>/<TOVARN_OUTPUT_NAME>.exe, as
    its cache names them."""
    cache = build_cache(build)
    missing = {"TOVARN_DIST_DIR", "TOVARN_OUTPUT_NAME"} - cache.keys()
    if missing:
        sys.exit(f"run.py: {build} is not a configured launcher build (no {', '.join(sorted(missing))})")
    return Path(cache["TOVARN_DIST_DIR"]) / (cache["TOVARN_OUTPUT_NAME"] + ".exe")


def make_working_folder(prefix, build, app):
    """A build that names a working folder fails to start its runtime where that folder does
    not exist: the folder is made for the comparison, its template expanded as the launcher
    in `app` would expand it in the prefix ({app}, {env:NAME}, {{ and }})."""
    template = build_cache(build).get("TOVARN_WORKING_FOLDER", "")
    if not template:
        return

    def variable(name):
        out = subprocess.run([str(TOP / "tools" / "wine-run"), "cmd", "/c", f"echo %{name}%"],
                             env=wine_env(prefix), check=True, capture_output=True, text=True)
        value = out.stdout.strip()
        return "" if value == f"%{name}%" else value

    folder = re.sub(r"\{\{|\}\}|\{app\}|\{env:([^}]*)\}",
                    lambda m: {"{{": "{", "}}": "}", "{app}": wine_path(app)}.get(m.group(0))
                    or variable(m.group(1)), template)
    unix = subprocess.run([str(TOP / "tools" / "wine-run"), "winepath", "-u", folder],
                          env=wine_env(prefix), check=True, capture_output=True, text=True)
    Path(unix.stdout.strip()).mkdir(parents=True, exist_ok=True)


def paired_ratio(rows, column):
    """(e)/(d) from rounds that start both, one right after the other (the rows are in the
    order of the starts): the median of the rounds' ratios, for the rounds that start (d)
    first and for those that start (e) first apart, and the geometric mean of the two, in
    which a bias of the place in the round cancels. Two starts close in time also cancel what
    drifts over the run, such as other work on the machine."""
    rounds = {}
    for r in rows:
        rounds.setdefault(int(r["round"]), []).append((r["variant"], float(r[column])))
    ratios = {"D": [], "E": []}
    for pair in rounds.values():
        values = dict(pair)
        if len(pair) == 2 and values.keys() == {"D", "E"}:
            ratios[pair[0][0]].append(values["E"] / values["D"])
    d_first, e_first = statistics.median(ratios["D"]), statistics.median(ratios["E"])
    return math.sqrt(d_first * e_first), d_first, e_first


def compare_section(rows, control_rows, build, compared, rounds, pause_ms, out):
    """The compared launcher (e) against the default one (d), started from the same folder."""
    out.append(f"### 6. The launcher of `{os.path.relpath(build, TOP)}` against the default one\n")
    out.append(f"(e) is `{os.path.relpath(compared, TOP)}` ({Path(compared).stat().st_size:,} bytes). "
               "Each launcher lies in an application folder of its own (`Compare D`, `Compare E`) "
               "under the name `TovarnLauncher.exe`, with the same stand-in runtime. "
               f"Counted runs per program: {rounds} (after the warm-up), in rounds of D E and E D "
               f"taken in turn, with a pause of {pause_ms} ms before each start.\n")
    out.append("| program | latency median ms | min | max | round trip median ms | min | max |")
    out.append("|---|---:|---:|---:|---:|---:|---:|")
    for key, name in (("D", NAMES["D"]), ("E", "(e) the compared launcher")):
        sel = [r for r in rows if r["variant"] == key]
        lat = stats([float(r["latency_us"]) for r in sel])
        rt = stats([float(r["round_trip_us"]) for r in sel])
        out.append(f"| {name} | {ms(lat[0])} | {ms(lat[1])} | {ms(lat[2])} | "
                   f"{ms(rt[0])} | {ms(rt[1])} | {ms(rt[2])} |")
    out.append("")
    out.append("(e)/(d) is taken round by round, from the two starts of each round: the median of "
               "the rounds that start (d) first, that of the rounds that start (e) first, and their "
               "geometric mean, in which the place in the round cancels. The control run has the "
               "default launcher in both places, with the same order and counts: its distance "
               "from 1 is what the method and the noise of this run alone give.\n")
    out.append("| (e)/(d) | latency | round trip | control, latency | control, round trip |")
    out.append("|---|---:|---:|---:|---:|")
    figures = {}
    for label, which in (("(d) first", 1), ("(e) first", 2), ("**both orders**", 0)):
        cells = []
        for data in (rows, control_rows):
            for column in ("latency_us", "round_trip_us"):
                cells.append(paired_ratio(data, column)[which])
        figures[which] = cells
        out.append(f"| {label} | " + " | ".join(f"{c:.3f}" for c in cells) + " |")
    out.append("")
    return figures[0][0], figures[0][2]


# --- size -------------------------------------------------------------------------------

def pe_sections(path):
    data = Path(path).read_bytes()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0"
    count = struct.unpack_from("<H", data, pe + 6)[0]
    optional_size = struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional_size
    sections = []
    for i in range(count):
        raw = data[table + 40 * i: table + 40 * (i + 1)]
        name = raw[:8].rstrip(b"\0").decode()
        virtual_size, _, raw_size = struct.unpack_from("<III", raw, 8)
        characteristics = struct.unpack_from("<I", raw, 36)[0]
        sections.append((name, virtual_size, raw_size, characteristics))
    return len(data), sections


def imports(path):
    text = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", str(path)], capture_output=True,
                          text=True, check=True).stdout
    dlls = {}
    current = None
    for line in text.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            current = m.group(1)
            dlls[current] = 0
        elif current and re.match(r"\s+[0-9a-f]+\s+[0-9a-f]+\s+\S+", line) and "vma:" not in line:
            dlls[current] += 1
        elif line.strip() == "" and current and dlls[current]:
            current = None
    return dlls


# The object that a link-time optimised link compiles the launcher's own code into, under a
# temporary name: /tmp/ccXXXXXX.ltrans0.ltrans.o.
LTRANS_OBJECT = re.compile(r"\.ltrans(\d+)\.ltrans\.o$")


def map_contributors(map_path, limit=12):
    """Bytes of code and data that each input file brought into the image, and of the link-time
    optimised launcher code, if any, the bytes in each kind of section."""
    sizes = {}
    libraries = {}
    optimised = {}
    in_map = False
    pending = None
    for line in Path(map_path).read_text(errors="replace").splitlines():
        if line.startswith("Linker script and memory map"):
            in_map = True
            continue
        if not in_map:
            continue
        m = re.match(r"^ (\.[\w.$~@]+)\s*$", line)
        if m:
            pending = m.group(1)
            continue
        m = re.match(r"^ (\.[\w.$~@]+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
        if m:
            section = m.group(1) or pending
            pending = None
            if not section or int(m.group(2), 16) == 0:
                continue
            if not re.match(r"\.(text|rdata|data|pdata|xdata|bss|tls|CRT|ctors|dtors|gcc_except_table)", section):
                continue
            source = re.sub(r"^.*/", "", m.group(4).strip())
            size = int(m.group(3), 16)
            partition = LTRANS_OBJECT.search(source)
            if partition:
                source = f"the launcher's code, optimised at link time (partition {partition.group(1)})"
                kind = re.match(r"\.[a-z_]+", section).group(0)
                optimised[kind] = optimised.get(kind, 0) + size
            sizes[source] = sizes.get(source, 0) + size
            if partition:
                library = "the launcher's code, optimised at link time"
            elif "(" in source:
                library = source.split("(")[0]
            elif source.endswith(".cpp.obj"):
                library = "objects of the launcher itself"
            else:
                library = "start-up objects of the toolchain (crt2.o, crtbegin.o, ...)"
            libraries[library] = libraries.get(library, 0) + size
        else:
            pending = None
    ranked = sorted(sizes.items(), key=lambda kv: -kv[1])[:limit]
    return (ranked, sorted(libraries.items(), key=lambda kv: -kv[1]), sum(sizes.values()),
            sorted(optimised.items(), key=lambda kv: -kv[1]))


def size_section(exe, map_path, out):
    total, sections = pe_sections(exe)
    out.append("### 4. Size\n")
    out.append(f"`dist/TovarnLauncher.exe`: **{total:,} bytes** ({total / 1024:.1f} KiB).\n")
    out.append("| section | raw bytes | virtual bytes | holds |")
    out.append("|---|---:|---:|---|")
    groups = {"code": 0, "data": 0, "resources": 0, "other": 0}
    for name, vsize, rsize, chars in sections:
        if name == ".text":
            group = "code"
        elif name == ".rsrc":
            group = "resources"
        elif name in (".data", ".rdata", ".bss", ".pdata", ".xdata", ".tls", ".CRT", ".idata", ".reloc"):
            group = "data"
        else:
            group = "other"
        groups[group] += rsize
        out.append(f"| `{name}` | {rsize:,} | {vsize:,} | {group} |")
    headers = total - sum(s[2] for s in sections)
    out.append(f"| headers and padding | {headers:,} | | |")
    out.append("")
    out.append(f"Code {groups['code']:,} bytes, data {groups['data']:,} bytes (read-only data, "
               f"unwind tables, imports, relocations included), resources {groups['resources']:,} bytes.\n")
    dlls = imports(exe)
    out.append("Imported DLLs (functions): " + ", ".join(f"{d} ({n})" for d, n in dlls.items()) + ".\n")
    if map_path and Path(map_path).exists():
        top, libraries, mapped, optimised = map_contributors(map_path)
        out.append(f"Code and data by where they come from, from the link map "
                   f"(`{os.path.relpath(map_path, TOP)}`, {mapped:,} bytes of input sections in all, "
                   "before alignment):\n")
        out.append("| library | bytes |")
        out.append("|---|---:|")
        for library, size in libraries:
            out.append(f"| `{library}` | {size:,} |")
        out.append("")
        out.append("| largest inputs | bytes |")
        out.append("|---|---:|")
        for source, size in top:
            out.append(f"| `{source}` | {size:,} |")
        out.append("")
        if optimised:
            out.append("The launcher's own code is one input after link-time optimisation; "
                       "its bytes by kind of section:\n")
            out.append("| section | bytes |")
            out.append("|---|---:|")
            for kind, size in optimised:
                out.append(f"| `{kind}` | {size:,} |")
            out.append("")
    return total, groups, dlls


# --- growth -----------------------------------------------------------------------------

def growth_section(json_path, out):
    data = json.loads(Path(json_path).read_text())
    rows = {}
    for b in data["benchmarks"]:
        # The fastest of the repetitions.
        if b.get("run_type") != "aggregate" or b.get("aggregate_name") != "min":
            continue
        name, _, arg = b["run_name"].partition("/")
        n = int(arg)
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        per_item_ns = b["cpu_time"] * scale / b["items"]
        rows.setdefault(name, []).append((n, per_item_ns, b["cpu_time"], b["time_unit"]))
    ctx = data["context"]
    out.append("### 5. Growth (native micro-benchmarks)\n")
    out.append(f"Google Benchmark, {ctx.get('num_cpus')} CPUs at {ctx.get('mhz_per_cpu')} MHz, "
               f"the portable code built as the launcher's tree builds it (-Oz). "
               "Processor time per item (per variable, per UTF-16 unit), ns, the fastest of "
               f"{data['benchmarks'][0].get('repetitions', '?')} repetitions.\n")
    sizes = sorted({n for r in rows.values() for n, *_ in r})
    out.append("| benchmark | " + " | ".join(f"n = {n:,}" for n in sizes) + " | largest / 1,000 |")
    out.append("|---|" + "---:|" * (len(sizes) + 1))
    verdicts = {}
    for name, r in rows.items():
        per = {n: p for n, p, *_ in r}
        cells = [f"{per[n]:.3g}" if n in per else "" for n in sizes]
        largest = max(per)
        growth = per[largest] / per[1000]
        sorted_block = name == "BM_EnvironmentBlock"
        if sorted_block:
            # n log n is flat once divided by log n.
            growth = (per[largest] / math.log2(largest)) / (per[1000] / math.log2(1000))
        verdicts[name] = (growth, sorted_block)
        cells.append(f"{growth:.2f}" + (" (per log2 n)" if sorted_block else ""))
        out.append(f"| {name} | " + " | ".join(cells) + " |")
    out.append("")
    return verdicts


# --- the run ------------------------------------------------------------------------------

def machine():
    cpus = os.cpu_count()
    model = ""
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    wine = subprocess.run(["/usr/lib/wine/wine64", "--version"], capture_output=True, text=True).stdout.strip()
    kernel = os.uname().release
    debian = Path("/etc/debian_version").read_text().strip() if Path("/etc/debian_version").exists() else "?"
    return f"{cpus} logical CPUs ({model}), Linux {kernel}, Debian {debian}, {wine}"


def tree_state():
    head = subprocess.run(["git", "-C", str(TOP), "rev-parse", "--short", "HEAD"], capture_output=True,
                          text=True).stdout.strip() or "?"
    changed = subprocess.run(["git", "-C", str(TOP), "status", "--porcelain", "--", "src", "res", "CMakeLists.txt"],
                             capture_output=True, text=True).stdout.splitlines()
    if not changed:
        return f"commit {head}, launcher sources unchanged from it"
    return f"commit {head}, with {len(changed)} uncommitted changes under src/, res/ or CMakeLists.txt"


def load():
    return Path("/proc/loadavg").read_text().split()[0]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--launcher", default=TOP / "dist" / "TovarnLauncher.exe", type=Path)
    ap.add_argument("--map", default=TOP / "build" / "windows" / "TovarnLauncher.map", type=Path)
    ap.add_argument("--win-build", default=TOP / "build" / "bench-win", type=Path)
    ap.add_argument("--native-build", default=TOP / "build" / "bench-native", type=Path)
    ap.add_argument("--work", default=TOP / "build" / "bench-run", type=Path)
    ap.add_argument("--prefix", default=TOP / "build" / "bench-wineprefix", type=Path)
    ap.add_argument("--warm-up", type=int, default=3)
    ap.add_argument("--rounds", type=int, default=25)
    ap.add_argument("--wait-rounds", type=int, default=20)
    # Under Wine a process that has just exited is still being taken down for a while, and
    # a start right behind it is slower: without a pause the second program of each round
    # measured some 20% slower than the fourth, with the same program in both places.
    ap.add_argument("--pause-ms", type=int, default=150)
    ap.add_argument("--short-ms", type=int, default=1000)
    ap.add_argument("--long-ms", type=int, default=10000)
    ap.add_argument("--min-time", default="0.1")
    ap.add_argument("--repetitions", type=int, default=5)
    ap.add_argument("--results", default=TOP / "bench" / "RESULTS.md", type=Path)
    ap.add_argument("--no-append", action="store_true")
    ap.add_argument("--no-control", dest="control", action="store_false")
    # Another build's launcher against the default one: a configured build folder, the most
    # that its latency may exceed the default's by (as a ratio), and the rounds.
    ap.add_argument("--compare", type=Path)
    ap.add_argument("--compare-target", type=float, default=1.02)
    ap.add_argument("--compare-rounds", type=int, default=150)
    args = ap.parse_args()

    began = time.time()
    stamp = datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z")
    load_before = load()

    # The application folder, with a space in its name as in "Program Files". The control
    # folder holds the minimal launcher in the launcher's place too: what (d)/(b) reads
    # there is the method's own bias and noise.
    if args.work.exists():
        shutil.rmtree(args.work)

    def lay_out(app, launcher):
        (app / "jre" / "bin").mkdir(parents=True)
        (app / "lib").mkdir()
        shutil.copy(args.win_build / "bench_runtime.exe", app / "jre" / "bin" / "javaw.exe")
        shutil.copy(args.win_build / "bench_minimal.exe", app / "minimal.exe")
        shutil.copy(TOP / "bench" / "launch.bat", app / "launch.bat")
        shutil.copy(launcher, app / "TovarnLauncher.exe")

    app = args.work / "Tovarn App"
    control = args.work / "Control App"
    lay_out(app, args.launcher)
    lay_out(control, args.win_build / "bench_minimal.exe")
    # Each launcher of the comparison in a folder of its own, under the same file name, the
    # two folders' names of the same length: the two starts differ in the launcher alone.
    compared = built_launcher(args.compare) if args.compare else None
    compare_folders = {name: args.work / name for name in ("Compare D", "Compare E", "Control D", "Control E")}
    if compared:
        lay_out(compare_folders["Compare D"], args.launcher)
        lay_out(compare_folders["Compare E"], compared)
        lay_out(compare_folders["Control D"], args.launcher)
        lay_out(compare_folders["Control E"], args.launcher)

    if not (args.prefix / "drive_c").exists():
        print("Preparing the benchmarks' Wine prefix...", flush=True)
        subprocess.run([str(TOP / "tools" / "wine-run"), "wineboot", "-i"], env=wine_env(args.prefix),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    if compared:
        make_working_folder(args.prefix, args.compare, compare_folders["Compare E"])
    harness = args.win_build / "bench_harness.exe"
    start_tsv = args.work / "start.tsv"
    wait_tsv = args.work / "wait.tsv"
    total_runs = (args.warm_up + args.rounds) * 4
    print(f"Start and round trip: {total_runs} runs...", flush=True)
    run_wine(args.prefix, harness, "start", wine_path(app), args.warm_up, args.rounds, wine_path(start_tsv),
             "ABCD", args.pause_ms)
    control_tsv = args.work / "control.tsv"
    if args.control:
        print(f"Control, the minimal launcher in both places: {total_runs} runs...", flush=True)
        run_wine(args.prefix, harness, "start", wine_path(control), args.warm_up, args.rounds,
                 wine_path(control_tsv), "ABCD", args.pause_ms)
    compare_tsv = args.work / "compare.tsv"
    compare_control_tsv = args.work / "compare-control.tsv"
    if compared:
        runs = (args.warm_up + args.compare_rounds) * 2
        print(f"{os.path.relpath(args.compare, TOP)} against the default launcher: {runs} runs, "
              f"and as many for the control...", flush=True)
        for run_name, tsv in (("Compare", compare_tsv), ("Control", compare_control_tsv)):
            run_wine(args.prefix, harness, "start", wine_path(compare_folders[f"{run_name} D"]),
                     args.warm_up, args.compare_rounds, wine_path(tsv), "DE,ED", args.pause_ms,
                     wine_path(compare_folders[f"{run_name} E"]))
    print(f"Waiting: {args.wait_rounds * 4} runs of {args.short_ms} and {args.long_ms} ms...", flush=True)
    run_wine(args.prefix, harness, "wait", wine_path(app), args.wait_rounds, args.short_ms, args.long_ms,
             wine_path(wait_tsv))
    growth_json = args.work / "growth.json"
    print("Growth: native micro-benchmarks...", flush=True)
    subprocess.run([str(args.native_build / "bench_growth"), f"--benchmark_min_time={args.min_time}",
                    f"--benchmark_repetitions={args.repetitions}", "--benchmark_report_aggregates_only=true",
                    f"--benchmark_out={growth_json}", "--benchmark_out_format=json"], check=True)
    load_after = load()

    out = []
    out.append(f"## Run of {stamp}\n")
    out.append(f"Launcher built from {tree_state()}.\n")
    out.append(f"Machine: {machine()}. Load average (1 min) {load_before} before, {load_after} after "
               "(other work shared the machine). Wine prefix of its own; the launcher, the minimal "
               "launcher and the batch file lie in one folder whose name has a space; the "
               "harness starts each with no standard input or output and standard error on a file.\n")
    ratios = start_section(read_tsv(start_tsv), args.pause_ms, out)
    if args.control:
        rows = read_tsv(control_tsv)
        control_ratio = []
        for column in ("latency_us", "round_trip_us"):
            b = statistics.median(float(r[column]) for r in rows if r["variant"] == "B")
            d = statistics.median(float(r[column]) for r in rows if r["variant"] == "D")
            control_ratio.append(d / b)
        out.append(f"Control run (the minimal launcher also in (d)'s place, same order, same counts): "
                   f"(d)/(b) = {control_ratio[0]:.3f} in latency, {control_ratio[1]:.3f} in round trip. "
                   "Its distance from 1 is what position in the order and noise alone give.\n")
    cpu, mem = wait_section(read_tsv(wait_tsv), args.short_ms, args.long_ms, out)
    size, groups, dlls = size_section(args.launcher, args.map, out)
    verdicts = growth_section(growth_json, out)
    if compared:
        compare_ratio, compare_control_ratio = compare_section(
            read_tsv(compare_tsv), read_tsv(compare_control_tsv), args.compare, compared,
            args.compare_rounds, args.pause_ms, out)

    # Targets.
    out.append("### Targets\n")
    out.append("| target | figure | verdict |")
    out.append("|---|---|---|")

    def verdict(ok):
        return "met" if ok else "**missed**"

    for what in ("latency", "round trip"):
        r = ratios[what]
        out.append(f"| (d)/(b) ≤ 1.10, {what} | {r['d/b']:.3f} | {verdict(r['d/b'] <= 1.10)} |")
    for what in ("latency", "round trip"):
        r = ratios[what]
        out.append(f"| (d)/(c) ≤ (b)/(c) + 0.05, {what} | {r['d/c']:.3f} vs {r['b/c'] + 0.05:.3f} | "
                   f"{verdict(r['d/c'] <= r['b/c'] + 0.05)} |")
    (t_short, d_short), (t_long, d_long) = cpu[("D", args.short_ms)], cpu[("D", args.long_ms)]
    tick_us = 10000.0
    noise = max(tick_us, t_short[2] - t_short[1])
    delta = t_long[0] - t_short[0]
    out.append(f"| waiting costs no CPU: (d) {args.short_ms / 1000:g} s vs {args.long_ms / 1000:g} s agree within noise | "
               f"main thread {ms(t_short[0])} vs {ms(t_long[0])} ms (Δ {ms(delta)}, noise {ms(noise)}); "
               f"during the wait {ms(d_short[0])} and {ms(d_long[0])} ms | "
               f"{verdict(abs(delta) <= noise and d_long[0] <= tick_us)} |")
    out.append(f"| size ≤ 128 KiB with the icon (aim 64 KiB) | {size:,} bytes = {size / 1024:.1f} KiB | "
               f"{verdict(size <= 128 * 1024)}{', aim met' if size <= 64 * 1024 else ', aim missed'} |")
    if compared:
        out.append(f"| (e)/(d) ≤ {args.compare_target:.2f}, latency: `{os.path.relpath(args.compare, TOP)}` "
                   f"against the default | {compare_ratio:.3f} (control {compare_control_ratio:.3f}) | "
                   f"{verdict(compare_ratio <= args.compare_target)} |")
    for name, (growth, sorted_block) in verdicts.items():
        out.append(f"| growth per item flat: {name} | largest / 1,000: {growth:.2f}"
                   f"{' per log2 n' if sorted_block else ''} | {verdict(growth <= 1.5)} |")
    out.append("")
    raw = [start_tsv, wait_tsv, growth_json] + ([compare_tsv, compare_control_tsv] if compared else [])
    out.append(f"Whole run: {time.time() - began:.0f} s (builds not included). Raw runs: "
               + ", ".join(f"`{os.path.relpath(path, TOP)}`" for path in raw) + ".\n")

    text = "\n".join(out) + "\n"
    print()
    print(text)
    if not args.no_append:
        if not args.results.exists():
            args.results.write_text("# Benchmark results\n\nEach `make bench` appends one section below.\n\n")
        with open(args.results, "a") as f:
            f.write(text)
        print(f"Appended to {os.path.relpath(args.results, TOP)}.")


if __name__ == "__main__":
    sys.exit(main())
