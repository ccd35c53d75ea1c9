# make test-configured: the launcher built a second (and third) time with every release
# input set to something other than its default, each build in a folder of its own with
# its dist folder inside it (dist/ is not touched), checked by the image test and the
# reproducibility test. Part of `make test`.
#   make configured-line   prints the configure line of the first of these builds
.PHONY: test-configured test-configured-png test-configured-ico configured-line

EXTRA_TESTS += test-configured

CONFIGURED_ICONS := $(CURDIR)/tests/config/icons

# A four-part version; Polish letters, quotes and an ampersand in the texts; a 256 x 256
# PNG; another main class; a runtime option holding spaces and quotes beside a plain one;
# forwarding on; another file name. The values are quoted for the shell.
CONFIGURED_PNG_INPUTS := \
    -DTOVARN_VERSION=2.10.300.65535 \
    '-DTOVARN_PRODUCT_NAME=Żółw Edytor' \
    '-DTOVARN_FILE_DESCRIPTION=Edytor tekstów dla zespołów' \
    '-DTOVARN_COMPANY_NAME=Spółka "Kruk & Wróbel" S.A.' \
    '-DTOVARN_COPYRIGHT=© 2026 Spółka Kruk & Wróbel; wszelkie prawa zastrzeżone' \
    -DTOVARN_ICON=$(CONFIGURED_ICONS)/square-256.png \
    -DTOVARN_MAIN_CLASS=org.example.zolw.Main \
    '-DTOVARN_RUNTIME_OPTIONS=-Dapp.title=Mój "Edytor";-Xmx512m' \
    -DTOVARN_FORWARD_ARGUMENTS=ON \
    '-DTOVARN_OUTPUT_NAME=Zolw Edytor'

# The .ico build: its images taken as they are; a short version, and a company without a
# copyright, so that CompanyName alone follows the four strings.
CONFIGURED_ICO_INPUTS := \
    -DTOVARN_VERSION=7.3 \
    '-DTOVARN_PRODUCT_NAME=Łódź Viewer' \
    '-DTOVARN_COMPANY_NAME=Zakład & Syn' \
    -DTOVARN_ICON=$(CONFIGURED_ICONS)/two-images.ico \
    -DTOVARN_OUTPUT_NAME=LodzViewer

# What each configured build builds and runs; other suites add theirs.
CONFIGURED_TARGETS := TovarnLauncher image_tests
CONFIGURED_TESTS := image|image_reproducible

configured_configure = cmake -S $(CURDIR) -B $(1) -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DTOVARN_DIST_DIR=$(CURDIR)/$(1)/dist $(2)

configured-line:
	@echo "$(call configured_configure,build/configured,$(CONFIGURED_PNG_INPUTS))"

test-configured: test-configured-png test-configured-ico

test-configured-png: deps wine-prefix
	$(call configured_configure,build/configured,$(CONFIGURED_PNG_INPUTS))
	cmake --build build/configured --target $(CONFIGURED_TARGETS)
	ctest --test-dir build/configured --output-on-failure -R '^($(CONFIGURED_TESTS))$$'

test-configured-ico: deps wine-prefix
	$(call configured_configure,build/configured-ico,$(CONFIGURED_ICO_INPUTS))
	cmake --build build/configured-ico --target TovarnLauncher image_tests
	ctest --test-dir build/configured-ico --output-on-failure -R '^image$$'
