# Thin wrapper over the CMake presets.
#   make        builds dist/TovarnLauncher.exe and prints its size
#   make demo   shows the launcher at work under Wine
#   make test   builds everything and runs every suite
# On a fresh machine each target first installs what is missing (as root), or prints
# the apt-get line to run (as another user).
.PHONY: all launcher demo test test-deps test-windows test-native deps wine-prefix clean

all: launcher

# Further suites and jobs (sanitizers, fuzzing, benchmarks) each live in a file of their
# own under mk/; one that adds to `make test` appends its target to EXTRA_TESTS, and the
# package groups it needs (see tools/ensure-deps) to TEST_DEPS.
EXTRA_TESTS :=
TEST_DEPS := build
-include mk/*.mk

deps:
	@tools/ensure-deps build

build/windows/build.ninja: | deps
	cmake --preset windows

build/native/build.ninja: | deps
	cmake --preset native

launcher: deps build/windows/build.ninja
	cmake --build --preset windows --target TovarnLauncher
	@echo "dist/TovarnLauncher.exe: $$(stat -c %s dist/TovarnLauncher.exe) bytes"

# The first start of Wine in a new prefix sets the prefix up; do it once, up front.
wine-prefix: deps
	@test -d build/wineprefix/drive_c || { echo "Preparing the Wine prefix..."; tools/wine-run wineboot -i >/dev/null 2>&1; }

demo: launcher wine-prefix
	cmake --build --preset windows
	tools/demo

# Everything `make test` needs is checked at once, so that a missing set of packages is
# named in one apt-get line.
test: test-deps test-windows test-native $(EXTRA_TESTS)

test-deps:
	@tools/ensure-deps $(TEST_DEPS)

test-windows: deps build/windows/build.ninja wine-prefix
	cmake --build --preset windows
	ctest --preset windows

test-native: deps build/native/build.ninja
	cmake --build --preset native
	ctest --preset native

clean:
	rm -rf build dist
