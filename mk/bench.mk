# make bench: the launcher's benchmarks under Wine and natively, in one run of about
# ten minutes. Prints the summary and appends a dated section to bench/RESULTS.md.
.PHONY: bench

BENCH_WIN_BUILD := build/bench-win
BENCH_NATIVE_BUILD := build/bench-native

bench:
	tools/ensure-deps build bench
	$(MAKE) launcher
	cmake -S bench -B $(BENCH_WIN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
	    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake
	cmake --build $(BENCH_WIN_BUILD)
	cmake -S bench -B $(BENCH_NATIVE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel
	cmake --build $(BENCH_NATIVE_BUILD) --target bench_growth
	python3 bench/run.py --launcher dist/TovarnLauncher.exe --map build/windows/TovarnLauncher.map \
	    --win-build $(BENCH_WIN_BUILD) --native-build $(BENCH_NATIVE_BUILD)
