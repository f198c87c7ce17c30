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
