# make test-configured: the launcher built again with release inputs set, each build in a
# folder of its own with its dist folder inside it (dist/ is not touched). Each build is a
# preset of CMakePresets.json that inherits windows, with configure, build and test presets
# of the same name: build/configured with every input of the windowed launcher other than its
# default (but its exit status, which the end-to-end tests of that build take as 0), where
# every suite runs but the configure step's own checks (config_*), which set inputs of their
# own; build/configured-ico and build/configured-small-png for the other two kinds of icon,
# checked by the image test; build/configured-console, the console launcher, checked by the
# image test, the reproducibility test and the end-to-end tests of its console, streams, exit
# status, restarts and arguments. Part of `make test`.
#   make configured-line   prints the release inputs of the first of these builds
.PHONY: test-configured test-configured-png test-configured-ico test-configured-small-png \
    test-configured-console configured-line

EXTRA_TESTS += test-configured

# $(1) the preset. The tests run without an X display whatever the shell has, so that a
# launcher whose release shows message boxes never waits for a click in them; e2e_visible
# starts a display of its own.
define configured_build
	cmake --preset $(1)
	cmake --build --preset $(1)
	env -u DISPLAY ctest --preset $(1) --parallel $(TEST_JOBS)
endef

configured-line:
	@cmake --preset configured -N

test-configured: test-configured-png test-configured-ico test-configured-small-png test-configured-console

test-configured-png: deps wine-prefix
	$(call configured_build,configured)

test-configured-ico: deps wine-prefix
	$(call configured_build,configured-ico)

test-configured-small-png: deps wine-prefix
	$(call configured_build,configured-small-png)

test-configured-console: deps wine-prefix
	$(call configured_build,configured-console)
