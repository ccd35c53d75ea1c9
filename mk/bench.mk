# make bench: the launcher's benchmarks under Wine and natively, in one run of about
# ten minutes, and the start of a launcher with the message boxes and the runtime's log
# against the default one. Prints the summary and appends a dated section to bench/RESULTS.md.
.PHONY: bench

BENCH_WIN_BUILD := build/bench-win
BENCH_NATIVE_BUILD := build/bench-native
# A launcher with the message boxes and the runtime's log (its log in the application's own
# folder), whose start is compared with the default one's.
BENCH_VISIBLE_BUILD := build/bench-visible
BENCH_VISIBLE_INPUTS := -DTOVARN_BUILD_TESTS=OFF -DTOVARN_FAILURE_DIALOG=ON \
    '-DTOVARN_FAILURE_TEXT=Reinstall Żółw Edytor from example.org, or write to support@example.org' \
    '-DTOVARN_RUNTIME_MISSING_TEXT=Żółw Edytor cannot find its Java runtime.' \
    '-DTOVARN_RUNTIME_LOG={app}\logs\runtime.log' '-DTOVARN_RUNTIME_LOG_LIMIT=10 MiB'

bench:
	tools/ensure-deps build bench
	$(MAKE) launcher
	cmake -S bench -B $(BENCH_WIN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake
	cmake --build $(BENCH_WIN_BUILD)
	cmake -S bench -B $(BENCH_NATIVE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel
	cmake --build $(BENCH_NATIVE_BUILD) --target bench_growth
	$(call configured_configure,$(BENCH_VISIBLE_BUILD),$(BENCH_VISIBLE_INPUTS))
	cmake --build $(BENCH_VISIBLE_BUILD) --target TovarnLauncher
	python3 bench/run.py --launcher dist/TovarnLauncher.exe --map build/windows/TovarnLauncher.map \
	    --win-build $(BENCH_WIN_BUILD) --native-build $(BENCH_NATIVE_BUILD) \
	    --compare $(BENCH_VISIBLE_BUILD)/dist/TovarnLauncher.exe
