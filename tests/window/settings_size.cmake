# A window size in the settings that no window can have is held to what --size takes (64 to
# 16384), with a log line, instead of stopping the game ("Window is too large").
if(XVFB_RUN)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/settings-size)
  file(MAKE_DIRECTORY ${dir}/skyshift)
  file(WRITE ${dir}/skyshift/settings.json "{\"window\": {\"width\": 100000, \"height\": 300}}\n")
  add_test(NAME window.settings_size
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24" sh -c
                   "out=$(\"$0\" --frames 3 --store \"$1/prefs.db\" 2>&1) && echo \"$out\" | grep -q 'window.width 100000 is outside 64 to 16384; 16384 is used'"
                   $<TARGET_FILE:skyshift> ${dir})
  set_tests_properties(window.settings_size PROPERTIES LABELS window RESOURCE_LOCK xvfb TIMEOUT 120
                       ENVIRONMENT "XDG_CONFIG_HOME=${dir};XDG_STATE_HOME=${dir};XDG_DATA_HOME=${dir};ASAN_OPTIONS=detect_leaks=0")
endif()

# --size and --fullscreen beat the settings' window size for the run, and are not saved.
if(XVFB_RUN)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/size-given)
  file(MAKE_DIRECTORY ${dir}/skyshift)
  set(kept "{\"window\": {\"width\": 900, \"height\": 500}}\n")
  file(WRITE ${dir}/skyshift/settings.json "${kept}")
  file(WRITE ${dir}/kept.json "${kept}")
  add_test(NAME window.size_given_beats_settings
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x720x24" sh -c
                   "out=$(\"$0\" --size 640x480 --frames 3 --store \"$1/prefs.db\" 2>&1) && echo \"$out\" | grep -q 'window: 640 x 480 (--size, for this run)' && cmp \"$1/skyshift/settings.json\" \"$1/kept.json\" && out=$(\"$0\" --frames 3 --store \"$1/prefs.db\" 2>&1) && echo \"$out\" | grep -q 'window: 900 x 500$'"
                   $<TARGET_FILE:skyshift> ${dir})
  set_tests_properties(window.size_given_beats_settings PROPERTIES LABELS window RESOURCE_LOCK xvfb TIMEOUT 120
                       ENVIRONMENT "XDG_CONFIG_HOME=${dir};XDG_STATE_HOME=${dir};XDG_DATA_HOME=${dir};ASAN_OPTIONS=detect_leaks=0;LP_NUM_THREADS=2")
endif()
