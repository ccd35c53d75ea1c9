# make bench: the launcher's benchmarks under Wine and natively, in one run of about
# ten minutes. Prints the summary and appends a dated section to bench/RESULTS.md. It also
# starts the launcher of another build, from the same folder as the default one, and gives
# its start latency against the default's as a ratio: BENCH_COMPARE names the build folder
# (build/configured, configured here from its preset as make test-configured does, unless it is
# there already; any other folder must have been configured before), BENCH_COMPARE_TARGET
# the ratio that it must stay within.
#   make bench BENCH_COMPARE=build/other BENCH_COMPARE_TARGET=1.03
# build/bench-visible, a launcher with the message boxes and the runtime's log (its log in
# the application's own folder; the preset of that name), is configured here too when it is
# the one compared:
#   make bench BENCH_COMPARE=build/bench-visible BENCH_COMPARE_TARGET=1.03
.PHONY: bench

BENCH_WIN_BUILD := build/bench-win
BENCH_NATIVE_BUILD := build/bench-native
BENCH_COMPARE ?= build/configured
BENCH_COMPARE_TARGET ?= 1.02

build/configured/build.ninja: | deps
	cmake --preset configured

build/bench-visible/build.ninja: | deps
	cmake --preset bench-visible

bench: $(BENCH_COMPARE)/build.ninja
	tools/ensure-deps build bench
	$(MAKE) launcher
	cmake --build $(BENCH_COMPARE) --target TovarnLauncher
	cmake -S bench -B $(BENCH_WIN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake
	cmake --build $(BENCH_WIN_BUILD)
	cmake -S bench -B $(BENCH_NATIVE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel
	cmake --build $(BENCH_NATIVE_BUILD) --target bench_growth
	python3 bench/run.py --launcher dist/TovarnLauncher.exe --map build/windows/TovarnLauncher.map \
	    --win-build $(BENCH_WIN_BUILD) --native-build $(BENCH_NATIVE_BUILD) \
	    --compare $(BENCH_COMPARE) --compare-target $(BENCH_COMPARE_TARGET)
