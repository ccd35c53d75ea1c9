#!/usr/bin/env python3
"""make bench: the time to build a package of about 400 files and 90 MB with tools/package,
against wixl alone on the same WiX source (the source that tools/package writes).

Lays out a runtime folder and an archives folder of incompressible files (as archives are),
configures build/bench-package to package them, and times each step several times. Prints
the figures and appends them to bench/RESULTS.md.
"""

import datetime
import os
import random
import statistics
import subprocess
import sys
import time
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent
BUILD = TOP / "build" / "bench-package"
FILES = 400
TOTAL = 90 * 1024 * 1024
RUNS = 5


def timed(command, cwd=None):
    start = time.monotonic()
    subprocess.run(command, cwd=cwd, check=True, capture_output=True)
    return time.monotonic() - start


def main():
    inputs = BUILD / "inputs"
    runtime, lib = inputs / "runtime", inputs / "lib"
    generator = random.Random(23)
    if not (lib / f"archive-{FILES - 3:03d}.jar").is_file():
        (runtime / "bin").mkdir(parents=True, exist_ok=True)
        lib.mkdir(parents=True, exist_ok=True)
        (runtime / "bin" / "javaw.exe").write_bytes(generator.randbytes(200_000))
        (runtime / "lib").mkdir(exist_ok=True)
        (runtime / "lib" / "modules").write_bytes(generator.randbytes(30 * 1024 * 1024))
        each = (TOTAL - 30 * 1024 * 1024) // (FILES - 2)
        for index in range(FILES - 2):
            (lib / f"archive-{index:03d}.jar").write_bytes(generator.randbytes(each))
    subprocess.run(["cmake", "-S", TOP, "-B", BUILD, "-G", "Ninja", f"-DCMAKE_TOOLCHAIN_FILE={TOP}/cmake/mingw-w64.cmake",
                    "-DCMAKE_BUILD_TYPE=MinSizeRel", "-DTOVARN_BUILD_TESTS=OFF", "-DTOVARN_OUTPUT_NAME=Bench",
                    "-DTOVARN_UPGRADE_CODE=9C2D7E3A-1B4F-4A6C-8D5E-3F7A2B1C0D9E", f"-DTOVARN_PACKAGE_RUNTIME={runtime}",
                    f"-DTOVARN_PACKAGE_LIB={lib}"], check=True, capture_output=True)
    subprocess.run(["cmake", "--build", BUILD, "--target", "TovarnLauncher"], check=True, capture_output=True)
    files = sum(1 for p in inputs.rglob("*") if p.is_file()) + 1
    size = sum(p.stat().st_size for p in inputs.rglob("*") if p.is_file())
    whole = [timed([TOP / "tools" / "package", "--build", BUILD]) for _ in range(RUNS)]
    stage = BUILD / "package" / "machine"
    alone = [timed(["wixl", "-a", "x64", "-o", "bench-wixl.msi", "package.wxs"], cwd=stage) for _ in range(RUNS)]
    package = next((BUILD / "dist").glob("*.msi"))
    lines = [
        f"## {datetime.datetime.now().strftime('%Y-%m-%d %H:%M')}: make package, {files} files, {size / 2**20:.1f} MiB",
        "",
        f"Median of {RUNS} runs (min-max), on {os.cpu_count()} processors:",
        "",
        "| step | seconds |",
        "|---|---|",
        f"| tools/package (wixl, then the tables and summary mended) | {statistics.median(whole):.2f} ({min(whole):.2f}-{max(whole):.2f}) |",
        f"| wixl alone on the same source | {statistics.median(alone):.2f} ({min(alone):.2f}-{max(alone):.2f}) |",
        "",
        f"The package: {package.stat().st_size / 2**20:.1f} MiB; tools/package takes "
        f"{statistics.median(whole) / statistics.median(alone):.2f} times wixl's time.",
        "",
    ]
    print("\n".join(lines))
    with open(TOP / "bench" / "RESULTS.md", "a", encoding="utf-8") as results:
        results.write("\n" + "\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
