# The window's log: $XDG_STATE_HOME/skyshift/skyshift.log, the player's only (0600), without the
# game's debug chatter.
if(XVFB_RUN)
  add_test(NAME window.log_file
           COMMAND sh -c "d=$(mktemp -d) && XDG_STATE_HOME=$d/state XDG_DATA_HOME=$d/data XDG_CONFIG_HOME=$d/config $0 -a -s '-screen 0 640x480x24' $1 --frames 3 --size 320x240 && f=$d/state/skyshift/skyshift.log && test \"$(stat -c %a $f)\" = 600 && grep -q 'skyshift .* starts' $f && ! grep -q Singleton $f; r=$?; rm -rf $d; exit $r"
                   ${XVFB_RUN} $<TARGET_FILE:skyshift>)
  set_tests_properties(window.log_file PROPERTIES LABELS window RESOURCE_LOCK xvfb TIMEOUT 60 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
