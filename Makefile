# Thin wrapper over the CMake presets. `make` builds dist/TovarnLauncher.exe; `make demo`
# shows it at work under Wine; `make test` runs every suite.
.PHONY: all launcher demo test test-native test-windows clean

all: launcher

launcher: build/windows/build.ninja
	cmake --build --preset windows --target TovarnLauncher
	@echo "dist/TovarnLauncher.exe: $$(stat -c %s dist/TovarnLauncher.exe) bytes"

build/windows/build.ninja: | deps
	cmake --preset windows

build/native/build.ninja: | deps
	cmake --preset native

.PHONY: deps
deps:
	@tools/ensure-deps build

demo: launcher build/windows/build.ninja
	cmake --build --preset windows
	tools/demo

test: test-windows test-native

test-windows: build/windows/build.ninja
	cmake --build --preset windows
	ctest --preset windows

test-native: build/native/build.ninja
	cmake --build --preset native
	ctest --preset native

clean:
	rm -rf build dist
