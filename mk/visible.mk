# The message boxes and the runtime's log.
#   make dialog-picture   doc/failure-box.png, the picture of the failure box in
#                         doc/release-inputs.md, taken under Xvfb (tools/dialog-picture) from
#                         the launcher of its example, built in build/picture-build; not part
#                         of make test
#   make box-limit-picture
#                         doc/failure-box-limit.png and doc/failure-box-limit-capitals.png, the
#                         failure box at its longest on a 1024 x 768 screen, with Polish prose
#                         and with the same in capitals (tools/box-limit-picture), from a
#                         launcher built in build/box-limit-build; not part of make test
# The end-to-end tests of the boxes run with an X display of their own (tests/e2e/with-display),
# so make test needs Xvfb.
.PHONY: dialog-picture box-limit-picture

TEST_DEPS += display

PICTURE_BUILD := build/picture-build

dialog-picture:
	@tools/ensure-deps build picture
	cmake --preset dialog-picture
	cmake --build $(PICTURE_BUILD) --target TovarnLauncher box_shot
	tools/dialog-picture $(PICTURE_BUILD)

BOX_LIMIT_CAPITALS := NIE MOŻNA URUCHOMIĆ PROGRAMU ŻÓŁW EDYTOR. ZAINSTALUJ GO PONOWNIE ZE STRONY \
    EXAMPLE.ORG ALBO NAPISZ DO NAS NA ADRES POMOC@EXAMPLE.ORG, A ODPOWIEMY JAK NAJSZYBCIEJ.

box-limit-picture:
	@tools/ensure-deps build picture
	tools/box-limit-picture
	tools/box-limit-picture --sample '$(BOX_LIMIT_CAPITALS)' --out doc/failure-box-limit-capitals.png
