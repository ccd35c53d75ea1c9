# The message boxes and the runtime's log.
#   make dialog-picture   doc/failure-box.png, the README's picture of the failure box, taken
#                         under Xvfb (tools/dialog-picture) from the launcher of the README's
#                         example, built in build/picture-build; not part of make test
# The end-to-end tests of the boxes run with an X display of their own (tests/e2e/with-display),
# so make test needs Xvfb.
.PHONY: dialog-picture

TEST_DEPS += display

PICTURE_BUILD := build/picture-build

dialog-picture:
	@tools/ensure-deps build picture
	cmake --preset dialog-picture
	cmake --build $(PICTURE_BUILD) --target TovarnLauncher box_shot
	tools/dialog-picture $(PICTURE_BUILD)
