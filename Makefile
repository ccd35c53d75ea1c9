# Thin wrapper over the CMake presets.
#   make        builds dist/TovarnLauncher.exe (dist/<TOVARN_OUTPUT_NAME>.exe) and prints its size
#   make demo   shows the launcher at work under Wine
#   make test   builds everything and runs every suite
# Release inputs can be given here too (make TOVARN_MAIN_CLASS=org.example.Main); they go
# to the configure step of build/windows and stay in its cache, as with cmake -D.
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

# The release inputs set on make's command line. make puts such variables into the
# recipes' environment, so the shell passes each value on whatever characters it holds.
RELEASE_INPUTS := TOVARN_VERSION TOVARN_PRODUCT_NAME TOVARN_FILE_DESCRIPTION TOVARN_COMPANY_NAME \
    TOVARN_COPYRIGHT TOVARN_ICON TOVARN_MAIN_CLASS TOVARN_RUNTIME_OPTIONS TOVARN_OUTPUT_NAME \
    TOVARN_FORWARD_ARGUMENTS TOVARN_USER_OPTIONS_FILES TOVARN_WORKING_FOLDER
GIVEN_INPUTS := $(foreach v,$(RELEASE_INPUTS),$(if $(filter command line,$(origin $(v))),$(v)))
INPUT_DEFINES := $(foreach v,$(GIVEN_INPUTS),"-D$(v)=$$$(v)")

# The launcher's path in dist/, under the file name that the configured build gives it.
LAUNCHER_EXE = dist/$$(sed -n 's/^TOVARN_OUTPUT_NAME:[A-Z]*=//p' build/windows/CMakeCache.txt).exe

build/windows/build.ninja: | deps
	cmake --preset windows $(INPUT_DEFINES)

# Configures again when inputs are given, so that they reach an existing build folder.
.PHONY: windows-inputs
windows-inputs: build/windows/build.ninja
ifneq ($(GIVEN_INPUTS),)
	cmake --preset windows $(INPUT_DEFINES)
endif

build/native/build.ninja: | deps
	cmake --preset native

launcher: deps windows-inputs
	cmake --build --preset windows --target TovarnLauncher
	@echo "$(LAUNCHER_EXE): $$(stat -c %s "$(LAUNCHER_EXE)") bytes"

# The first start of Wine in a new prefix sets the prefix up; do it once, up front.
wine-prefix: deps
	@test -d build/wineprefix/drive_c || { echo "Preparing the Wine prefix..."; tools/wine-run wineboot -i >/dev/null 2>&1; }

demo: launcher wine-prefix
	cmake --build --preset windows
	TOVARN_LAUNCHER="$(CURDIR)/$(LAUNCHER_EXE)" tools/demo

# Everything `make test` needs is checked at once, so that a missing set of packages is
# named in one apt-get line.
test: test-deps test-windows test-native $(EXTRA_TESTS)

test-deps:
	@tools/ensure-deps $(TEST_DEPS)

test-windows: deps windows-inputs wine-prefix
	cmake --build --preset windows
	ctest --preset windows

test-native: deps build/native/build.ninja
	cmake --build --preset native
	ctest --preset native

clean:
	rm -rf build dist
