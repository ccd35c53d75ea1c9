# The message boxes and the runtime's log.
#   make dialog-picture   doc/failure-box.png, the README's picture of the failure box, taken
#                         under Xvfb (tools/dialog-picture) from the launcher of the README's
#                         example, built in build/picture-build; not part of make test
# The end-to-end tests of the boxes run with an X display of their own (tests/e2e/with-display),
# so make test needs Xvfb.
.PHONY: dialog-picture

TEST_DEPS += display

PICTURE_BUILD := build/picture-build
PICTURE_INPUTS := \
    '-DTOVARN_PRODUCT_NAME=Żółw Edytor' \
    -DTOVARN_FAILURE_DIALOG=ON \
    '-DTOVARN_FAILURE_TEXT=Reinstall Żółw Edytor from example.org, or write to support@example.org' \
    '-DTOVARN_RUNTIME_MISSING_TEXT=Żółw Edytor cannot find its Java runtime: reinstall it from example.org.' \
    '-DTOVARN_RUNTIME_LOG={env:LOCALAPPDATA}\Zolw\logs\zolw.log' \
    '-DTOVARN_RUNTIME_LOG_LIMIT=20 MiB'

dialog-picture:
	@tools/ensure-deps build picture
	$(call configured_configure,$(PICTURE_BUILD),$(PICTURE_INPUTS))
	cmake --build $(PICTURE_BUILD) --target TovarnLauncher box_shot
	tools/dialog-picture $(PICTURE_BUILD)
