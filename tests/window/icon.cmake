# The window sets the game's icon (assets/icon.png) on its title bar; a missing icon is logged
# as "window: no icon".
if(XVFB_RUN)
  add_test(NAME window.icon
           COMMAND sh -c "$0 -a -s '-screen 0 640x480x24' $1 --screenshot $2 --frames 2 --size 320x240 2>&1 | tee /dev/stderr | grep -q 'no icon' && exit 1; test -s $2"
                   ${XVFB_RUN} $<TARGET_FILE:skyshift> ${shots}/icon.png)
  set_tests_properties(window.icon PROPERTIES LABELS window RESOURCE_LOCK xvfb TIMEOUT 60 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
